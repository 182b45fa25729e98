/*
 * A settings dialog that edits a copy of the program's settings in its controls and writes them
 * back only on "&Ok". The sample text box is the working store for font and colours: Form_Load and
 * showSample fill it from AppSettings, the colour and font pickers change it, and takeChoices
 * reads it back together with the folder-option controls. commitAndClose puts those choices into
 * the live settings and applies the folder options, while saveMachineDefaults writes them into a
 * copy sent to the machine defaults instead. The network tab's text and the link folder view are
 * rebuilt each time they are shown.
 */
#include "app/fConfig.h"

#include "app/AppSettings.h"
#include "app/fDUN.h"
#include "app/fNewLauncher.h"
#include "app/mDialUpNet.h"
#include "app/mIpAddress.h"
#include "app/mSettings.h"
#include "common/ui/mmWindow.h"
#include "platform/browser/ShellFolderView.h"
#include "platform/core/SystemFolders.h"
#include "platform/prompt/Prompt.h"
#include "platform/prompt/SystemMessageBox.h"
#include "platform/registry/Registry.h"
#include "platform/shell/ShellNamespace.h"
#include "platform/ui/FontTable.h"

#include "ui_fConfig.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QPalette>

#include <cmath>

namespace app {
namespace {

// Settings keep colours as red in the low byte, green in the next and blue in the third; for
// example 0x00123456 gives red 0x56, green 0x34 and blue 0x12.
QColor colourOf(quint32 bgr)
{
    return QColor(int(bgr & 0xff), int((bgr >> 8) & 0xff), int((bgr >> 16) & 0xff));
}

// Inverse of colourOf; the alpha channel is dropped, so any colour round-trips through the
// settings as opaque.
quint32 bgrOf(const QColor& colour)
{
    return quint32(colour.red()) | quint32(colour.green()) << 8 | quint32(colour.blue()) << 16;
}

// Every line, the last included, is ended with CRLF; the message box gets an empty caption.
void informationBox(const QStringList& lines)
{
    QString text;
    for (const QString& line : lines)
        text += line + QStringLiteral("\r\n");
    platform::SystemMessageBox(text, QString(), platform::MB_OK | platform::MB_ICONINFORMATION);
}

void helpFolder()
{
    informationBox({QStringLiteral("1. Please disable WEB CONTENT IN FOLDERS. It is slowing down the navigation of folders."),
                    QStringLiteral("2. The changed FOLDER OPTIONS will be recovered when Duopane is closing."),
                    QStringLiteral("3. Duopane is following its FOLDER OPTIONS to show or hide files/folders/file extensions."),
                    QStringLiteral("4. REFRESH Duopane by right-button Context Menu and/or CHANGE folder if the setting is not properly reflected.")});
}

// The network status is read first, as fDUN::UpdateButtons also does, before RasInstalled decides
// between the accounts window and the not-running message.
void dialUpAccounts(QWidget* parent)
{
    mDialUpNet::ReadNetworkStatus();
    if (mDialUpNet::RasInstalled())
        fDUN::Show(parent, false);   // the accounts only: connecting is the main window's business
    else
        platform::SystemMessageBox(mDialUpNet::NotRunningText(), QString(),
                                   platform::MB_OK | platform::MB_ICONINFORMATION);
}

void helpUser()
{
    informationBox({QStringLiteral("1. Create shortcut of your application or folder."),
                    QStringLiteral("2. Then, customize it by using right-button Context Menu."),
                    QStringLiteral("3. The shortcut is stored in the directory \"%1\" and will be shown in User Menu.")
                        .arg(platform::PrivateLinkFolder())});
}

} // namespace

fConfig::fConfig(ConfigTools tools, QWidget* parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::fConfig>())
    , m_tools(std::move(tools))
{
    ui->setupUi(this);
    setWindowIcon(QIcon(QStringLiteral(":/duopane/duopane.png")));
    // Each pair points at a member of m_tools, so the lambdas below stay valid as long as this
    // dialog, which is also their connection context. A button with an empty function starts
    // disabled, and the click handler checks the function again before calling it.
    const std::pair<QPushButton*, const std::function<void()>*> toolButtons[] = {
        {ui->cmdConfigOther_0, &m_tools.archiver}, {ui->cmdConfigOther_2, &m_tools.mail}, {ui->cmdConfigOther_3, &m_tools.ftp}};
    for (const auto& [button, run] : toolButtons) {
        button->setEnabled(bool(*run));
        connect(button, &QPushButton::clicked, this, [run] {
            if (*run)
                (*run)();
        });
    }
    connect(ui->cmdConfigOther_1, &QPushButton::clicked, this, [this] { dialUpAccounts(this); });
    connect(ui->cmdColor, &QPushButton::clicked, this, &fConfig::pickColour);
    connect(ui->cmdFont, &QPushButton::clicked, this, &fConfig::pickFont);
    connect(ui->chkOpenOneClick, &QCheckBox::clicked, this, &fConfig::oneClickClicked);
    connect(ui->cmdHelpFolder, &QPushButton::clicked, this, &helpFolder);
    connect(ui->cmdHelpUser, &QPushButton::clicked, this, &helpUser);
    connect(ui->cmdCreateShortcut, &QPushButton::clicked, this, &fConfig::createShortcut);
    connect(ui->cmdOK, &QPushButton::clicked, this, &fConfig::commitAndClose);
    connect(ui->cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    // The button is only visible when machine defaults can be written, though its click is
    // connected either way.
    ui->cmdMachineDefaults->setVisible(platform::registry::CanWriteMachineDefaults());
    connect(ui->cmdMachineDefaults, &QPushButton::clicked, this, &fConfig::saveMachineDefaults);
    connect(ui->SSTab1, &QTabWidget::currentChanged, this, &fConfig::tabSelected);
    // Runs after every connection is made, so the controls it sets already have their handlers.
    Form_Load();
}

fConfig::~fConfig() = default;

void fConfig::Form_Load()
{
    const AppSettingsRecord& s = AppSettings();
    ui->txtNetStatus->clear();
    showSample();
    // Always opens on the Tool tab; tabSelected only reacts to NetworkTab, so landing here builds
    // no network text.
    ui->SSTab1->setCurrentIndex(ToolTab);
    m_changed = false;
    // Only the family is taken from the settings; the dialog keeps its own point size.
    if (!s.FontName.isEmpty()) {
        QFont f = font();
        f.setFamily(s.FontName);
        setFont(f);
    }
    showLinkFolder();
    // setChecked does not emit clicked, so oneClickClicked is called directly to enable or reset
    // the underline options to match.
    ui->chkOpenOneClick->setChecked(s.OpenOneClick != 0);
    oneClickClicked();
    if (s.OpenOneClick != 0) {
        QRadioButton* underline[] = {ui->optUnderline_1, ui->optUnderline_2, ui->optUnderline_3};
        // Underline is clamped to 1..3 before indexing, so a stored 0 selects the first option and
        // 7 the third. With one-click off, oneClickClicked has already checked the first.
        underline[qBound(1, s.Underline, 3) - 1]->setChecked(true);
    }
    ui->chkDisableWebView->setChecked(s.DisableWebView != 0);
}

// A FontSize of zero or less leaves the sample at its default point size; an empty FontName falls
// back to the dialog's family.
void fConfig::showSample()
{
    const AppSettingsRecord& s = AppSettings();
    ui->txtColorFont->setText(QStringLiteral("Testing color and font"));
    QPalette palette = ui->txtColorFont->palette();
    palette.setColor(QPalette::Base, colourOf(quint32(s.PanelBackColor)));
    palette.setColor(QPalette::Text, colourOf(quint32(s.PanelForeColor)));
    ui->txtColorFont->setPalette(palette);
    QFont sample(s.FontName.isEmpty() ? font().family() : s.FontName);
    if (s.FontSize > 0)
        sample.setPointSize(s.FontSize);
    ui->txtColorFont->setFont(sample);
}

void fConfig::SetTab(int tab)
{
    ui->SSTab1->setCurrentIndex(tab);
}

int fConfig::ShowModal()
{
    // Centred at the size it shows with: laid out first, as showing it would.
    adjustSize();
    mmWindow::CenterOnOwner(this, parentWidget());
    return platform::ShowModal(this, windowTitle(), [this] { return exec(); });
}

bool fConfig::event(QEvent* event)
{
    // Each activation shows the link folder afresh: launchers may have come or gone meanwhile.
    if (event->type() == QEvent::WindowActivate)
        showLinkFolder();
    return QDialog::event(event);
}

// A view already showing the link folder is reloaded rather than navigated again, so new or
// removed launchers appear without losing the view's place.
void fConfig::showLinkFolder()
{
    platform::ShellFolderView& view = *ui->WebBrowser1;
    const platform::ItemIdList folder = platform::ShellNamespace::parse(platform::PrivateLinkFolder());
    if (view.model().folderPath() == platform::PrivateLinkFolder())
        view.model().reload();
    else
        view.setFolder(folder);
    // The small font is applied only when its stored handle resolves to a font.
    if (const std::optional<QFont> small = platform::FontOfHandle(AppSettings().hFontSmall))
        view.itemView()->setFont(*small);
}

// The picker starts from the sample's current background; any answer other than choice 1 leaves
// the sample untouched.
void fConfig::pickColour()
{
    platform::Question question;
    question.kind = platform::QuestionKind::PickColour;
    question.title = QStringLiteral("Color");
    question.details.insert(QStringLiteral("colour"), bgrOf(ui->txtColorFont->palette().color(QPalette::Base)));
    const platform::Answer answer = platform::ask(question);
    if (answer.choice != 1)
        return;
    QPalette palette = ui->txtColorFont->palette();
    palette.setColor(QPalette::Base, colourOf(answer.value.toUInt()));
    ui->txtColorFont->setPalette(palette);
}

// The current text colour is offered along with the font so a picker that also edits colour starts
// from it.
void fConfig::pickFont()
{
    platform::Question question;
    question.kind = platform::QuestionKind::PickFont;
    question.title = QStringLiteral("Font");
    question.details.insert(QStringLiteral("font"), ui->txtColorFont->font());
    question.details.insert(QStringLiteral("colour"), bgrOf(ui->txtColorFont->palette().color(QPalette::Text)));
    const platform::Answer answer = platform::ask(question);
    if (answer.choice != 1)
        return;
    // The picker answers with the font, and with the text colour when it offers one.
    const QVariantMap picked = answer.value.toMap();
    // A map answer carries the font under "font"; otherwise the whole value is taken as a font. An
    // empty family means no usable font came back and nothing changes.
    const QFont font = picked.isEmpty() ? answer.value.value<QFont>() : picked.value(QStringLiteral("font")).value<QFont>();
    if (font.family().isEmpty())
        return;
    ui->txtColorFont->setFont(font);
    if (picked.contains(QStringLiteral("colour"))) {
        QPalette palette = ui->txtColorFont->palette();
        palette.setColor(QPalette::Text, colourOf(picked.value(QStringLiteral("colour")).toUInt()));
        ui->txtColorFont->setPalette(palette);
    }
}

// Turning one-click off checks the first underline option, so takeChoices then stores Underline as
// 1.
void fConfig::oneClickClicked()
{
    const bool oneClick = ui->chkOpenOneClick->isChecked();
    for (QRadioButton* option : {ui->optUnderline_1, ui->optUnderline_2, ui->optUnderline_3})
        option->setEnabled(oneClick);
    if (!oneClick)
        ui->optUnderline_1->setChecked(true);
}

// The choices go into the live settings record first, then the folder options are applied from
// those values; m_changed is what IsChanged reports afterwards.
void fConfig::commitAndClose()
{
    AppSettingsRecord& s = AppSettings();
    takeChoices(s);
    mSettings::ApplyFolderOptions(s.OpenOneClick, s.Underline, s.DisableWebView);
    accept();
    m_changed = true;
}

// The administrator's choices become what new users start with; this user's settings stay as
// they are until "&Ok".
void fConfig::saveMachineDefaults()
{
    // Works on a copy, so this user's live settings are not touched by saving the defaults.
    AppSettingsRecord defaults = AppSettings();
    takeChoices(defaults);
    const bool saved = mSettings::WriteMachineDefaults(defaults);
    platform::SystemMessageBox(saved ? QStringLiteral("These settings are now the defaults for new users of this computer.")
                                     : QStringLiteral("Only the administrator (root) can set the defaults for new users."),
                               QString(), platform::MB_OK | (saved ? platform::MB_ICONINFORMATION : platform::MB_ICONWARNING));
}

void fConfig::takeChoices(AppSettingsRecord& s) const
{
    const QPalette palette = ui->txtColorFont->palette();
    s.PanelBackColor = qint32(bgrOf(palette.color(QPalette::Base)));
    s.PanelForeColor = qint32(bgrOf(palette.color(QPalette::Text)));
    s.FontName = ui->txtColorFont->font().family();
    // nearest whole point, halves to even under the default rounding mode: 10.5 is 10, 11.5 is 12
    s.FontSize = qint32(std::nearbyint(ui->txtColorFont->font().pointSizeF()));
    s.OpenOneClick = ui->chkOpenOneClick->isChecked() ? 1 : 0;
    // The highest-numbered checked option wins; with none checked the value is 1.
    s.Underline = ui->optUnderline_3->isChecked() ? 3 : ui->optUnderline_2->isChecked() ? 2 : 1;
    s.DisableWebView = ui->chkDisableWebView->isChecked() ? 1 : 0;
}

// The link folder view is refreshed at once so the new launcher shows without waiting for the next
// activation.
void fConfig::createShortcut()
{
    fNewLauncher::Create(this, platform::PrivateLinkFolder());
    showLinkFolder();
}

// Only the Network tab builds text; other tabs return immediately.
void fConfig::tabSelected(int tab)
{
    if (tab != NetworkTab)
        return;
    // made afresh at every visit: the network may have changed since the last one
    QString text = QStringLiteral("IP address = ") + mIpAddress::IpAddress() + QStringLiteral("\r\n")
        + QStringLiteral("Host name = ") + mIpAddress::HostName() + QStringLiteral("\r\n") + mDialUpNet::ReadNetworkStatus();
    // The parts are joined with CRLF and converted to LF, the line break the plain-text box
    // expects.
    ui->txtNetStatus->setPlainText(text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

} // namespace app
