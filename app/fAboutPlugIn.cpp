/*
 * Builds the non-modal libraries window. Each of its eight home labels gets an address or a
 * licence file name from homeTags as its tag and tooltip, and every click is routed through
 * openLink. openLink passes web addresses straight to the navigate callback. It passes licence
 * names, joined to the licence folder, only when that file exists. With no navigate callback
 * nothing opens.
 */
#include "app/fAboutPlugIn.h"

#include "app/AppSettings.h"
#include "common/mmFile.h"
#include "platform/core/SystemFolders.h"

#include "ui_fAboutPlugIn.h"

#include <QLabel>

namespace {

// The tags of lblHome(0) to lblHome(7): web addresses, and at 5 and 6 licence files of the
// program's data folder.
constexpr const char* homeTags[8] = {
    "https://www.libarchive.org/",
    "https://libzip.org/",
    "https://libzip.org/license/",
    "https://gitlab.gnome.org/GNOME/gcab",
    "https://www.qt.io/",
    "libarchive-License.txt",
    "libzip-License.txt",
    "https://doc.qt.io/qt-6/licensing.html",
};

// Indices 5 and 6 are the relative licence names in homeTags; this test must stay in step with
// that table.
bool isLicenceFile(int index)
{
    return index == 5 || index == 6;
}

} // namespace

fAboutPlugIn::fAboutPlugIn(AboutLinks links, const QString& licenceFolder, QWidget* parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::fAboutPlugIn>())
    , m_links(std::move(links))
    , m_licenceFolder(licenceFolder)
{
    ui->setupUi(this);
    if (!AppSettings().FontName.isEmpty()) {
        QFont f = font();
        f.setFamily(AppSettings().FontName);
        setFont(f);
    }
    for (int index = 0; index < 8; ++index) {
        // The form must provide lblHome_0 through lblHome_7, one for each homeTags entry.
        auto* label = findChild<QLabel*>(QStringLiteral("lblHome_%1").arg(index));
        label->setProperty("tag", QString::fromLatin1(homeTags[index]));
        label->setToolTip(QString::fromLatin1(homeTags[index]));
        connect(label, &QLabel::linkActivated, this, [this, index] { openLink(index); });
    }
    connect(ui->lblMailTo, &QLabel::linkActivated, this, [this] {
        if (m_links.reportBug)
            m_links.reportBug();
    });
    connect(ui->cmdOK, &QPushButton::clicked, this, &QDialog::close);
}

fAboutPlugIn::~fAboutPlugIn() = default;

fAboutPlugIn* fAboutPlugIn::Show(QWidget* mainWindow, AboutLinks links)
{
    auto* window = new fAboutPlugIn(std::move(links), platform::ProgramDataFolder(), mainWindow);
    // With WA_DeleteOnClose the caller need not delete the window, but the returned pointer is
    // gone once the window closes and must not be kept.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->adjustSize();
    if (mainWindow)
        window->move(mainWindow->geometry().center() - window->rect().center());
    window->show();
    return window;
}

void fAboutPlugIn::openLink(int index)
{
    const QString tag = QString::fromLatin1(homeTags[index]);
    if (!m_links.navigate)
        return;
    if (!isLicenceFile(index)) {
        m_links.navigate(tag);
        return;
    }
    // A licence text that was not installed is simply not shown.
    const QString file = m_licenceFolder + tag;
    if (mmFile::IsFile(file))
        m_links.navigate(file);
}
