/*
 * Builds the about dialog from its form, fills in the icon, version, feature list and home link,
 * and centres it on the primary screen. Its links act only through the AboutLinks callbacks, which
 * stay empty unless ShowFromHelp sets them. ShowAsSplash turns the same dialog into a splash the
 * user cannot act on. ShowFromHelp instead runs a copy on the stack, modal over the main window.
 */
#include "app/fAboutDuopn.h"

#include "app/AppSettings.h"
#include "app/mSettings.h"

#include "ui_fAboutDuopn.h"

#include "platform/prompt/Prompt.h"

#include <QApplication>
#include <QScreen>

fAboutDuopn::fAboutDuopn(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint)
    , ui(std::make_unique<Ui::fAboutDuopn>())
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("fAboutDuopn"));
    ui->picIcon->setPixmap(QPixmap(QStringLiteral(":/duopane/duopane.png")));
    ui->lblVersion->setText(mSettings::CurrentVersionText());
    ui->txtInfo->setText(QStringLiteral(
        "Duopane provides advanced features such as \n\n  *  Dual-panel type file manager/Web browser\n"
        "  *  Directory comparator\n  *  Compressor/decompressor\n  *  Dial-up Networking (DUN) interface\n"
        "  *  POP3 mail/SPAM mail monitor\n  *  Selected file sender by the desktop's mail program\n  *  FTP client\n"));
    // The label shows a link to "#"; the real address is kept in the tag property and read back
    // from there when the link is clicked.
    ui->lblHome->setText(QStringLiteral("<a href=\"#\">%1</a>").arg(QString::fromLatin1(HomePage)));
    ui->lblHome->setProperty("tag", QString::fromLatin1(HomePage));
    connect(ui->lblHome, &QLabel::linkActivated, this, [this] {
        if (m_links.navigate)
            m_links.navigate(ui->lblHome->property("tag").toString());
    });
    connect(ui->lblMailTo, &QLabel::linkActivated, this, [this] {
        if (m_links.reportBug)
            m_links.reportBug();
    });
    if (!AppSettings().FontName.isEmpty()) {
        QFont f = font();
        f.setFamily(AppSettings().FontName);
        setFont(f);
    }
    connect(ui->cmdOK, &QPushButton::clicked, this, &QDialog::accept);
    adjustSize();
    // With no primary screen the dialog keeps the position it was given.
    if (const QScreen* screen = QApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

fAboutDuopn::~fAboutDuopn() = default;

void fAboutDuopn::ShowAsSplash()
{
    ui->cmdOK->setEnabled(false);
    ui->lblHome->setText(QStringLiteral("Duopane requires Qt 6.2 or higher !!!"));
    ui->lblHome->setEnabled(false);
    ui->lblMailTo->setEnabled(false);
    show();
    // repaint draws the dialog at once instead of waiting for the event loop, so the splash is
    // visible while start-up work goes on.
    repaint();
}

void fAboutDuopn::ShowFromHelp(QWidget* mainWindow, AboutLinks links)
{
    fAboutDuopn about(mainWindow);
    about.m_links = std::move(links);
    if (mainWindow)
        about.move(mainWindow->geometry().center() - about.rect().center());
    platform::ShowModal(&about, about.windowTitle(), [&about] { return about.exec(); });
}
