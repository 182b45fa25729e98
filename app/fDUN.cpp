/*
 * Lists the system's connection profiles and runs the actions on them. ListEntries rebuilds both
 * m_profiles and the list, each item storing its index into m_profiles, and selected() maps the
 * current item back to its profile. Each action button goes through runEntryCommand, which relists
 * and re-evaluates the buttons after the action, as does a change in whether NetworkManager is
 * running. Connecting hides the window and closes it once the attempt answers.
 */
#include "app/fDUN.h"

#include "app/AppSettings.h"
#include "app/fNewDUN.h"
#include "app/mDialUpNet.h"
#include "common/ui/mmWindow.h"
#include "platform/net/NetworkManagerWatch.h"
#include "platform/prompt/Prompt.h"
#include "platform/prompt/SystemMessageBox.h"

#include "ui_fDUN.h"

#include <QListWidget>
#include <QPushButton>

namespace {

// Items hold the profile's index in m_profiles, not its id, so sorting the list does not break the
// mapping back.
constexpr int profileRole = Qt::UserRole;
const QString dialupTitle = QStringLiteral("Dialup");

// Entries sort as a sorted list box sorts them: letter case aside.
class EntryItem : public QListWidgetItem {
public:
    // The list takes ownership of the item when it is added.
    EntryItem(const QString& name, int profile, QListWidget* list)
        : QListWidgetItem(name, nullptr)
    {
        setData(profileRole, profile);
        list->addItem(this);
    }
    // Sorting ignores case, so "adsl" sorts before "Backup".
    bool operator<(const QListWidgetItem& other) const override
    {
        return QString::compare(text(), other.text(), Qt::CaseInsensitive) < 0;
    }
};

} // namespace

fDUN::fDUN(QWidget* parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::fDUN>())
{
    ui->setupUi(this);
    // No close box: the window is left through Close or Connect.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // The four buttons share one handler, told apart by their index 0..3.
    for (int i = 0; i < 4; ++i)
        connect(cmdDUN(i), &QPushButton::clicked, this, [this, i] { runEntryCommand(i); });
    connect(ui->cmdConnect, &QPushButton::clicked, this, &fDUN::connectEntry);
    connect(ui->cmdClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->lstDUN, &QListWidget::itemClicked, this, &fDUN::UpdateButtons);
    connect(ui->lstDUN, &QListWidget::currentRowChanged, this, &fDUN::UpdateButtons);
    // NetworkManager stopping or starting changes what the list can offer.
    auto* watch = new platform::net::NetworkManagerWatch(this);
    connect(watch, &platform::net::NetworkManagerWatch::runningChanged, this, [this] {
        ListEntries();
        UpdateButtons();
    });
    ListEntries();
    UpdateButtons();
    // The font is set before sizing, so adjustSize and the centring use the final text metrics.
    mmWindow::SetFontName(this, AppSettings().FontName);
    adjustSize();
    mmWindow::CenterOnScreen(this);
}

fDUN::~fDUN() = default;

// Valid for indexes 0 to 3 only.
QPushButton* fDUN::cmdDUN(int index) const
{
    QPushButton* const buttons[] = {ui->cmdDUN_0, ui->cmdDUN_1, ui->cmdDUN_2, ui->cmdDUN_3};
    return buttons[index];
}

void fDUN::SetConnectVisible(bool visible)
{
    ui->cmdConnect->setVisible(visible);
}

// The window lives on the stack and is destroyed when the modal run returns.
void fDUN::Show(QWidget* parent, bool withConnect)
{
    fDUN window(parent);
    window.SetConnectVisible(withConnect);
    platform::ShowModal(&window, window.windowTitle(), [&window] { return window.exec(); });
}

void fDUN::ListEntries()
{
    // Signals are blocked while the list is cleared and refilled, so UpdateButtons is not run for
    // each intermediate row change; callers run it once afterwards. m_profiles is replaced
    // together with the items, keeping the stored indexes in step.
    const QSignalBlocker quiet(ui->lstDUN);
    ui->lstDUN->clear();
    m_profiles = platform::net::ListProfiles();
    for (int i = 0; i < m_profiles.size(); ++i)
        new EntryItem(m_profiles[i].id, i, ui->lstDUN);
    if (ui->lstDUN->count() > 0)
        ui->lstDUN->setCurrentRow(0);
}

// New stays enabled in every case; Delete, Rename, Property and Connect need a selected profile
// and RasInstalled.
void fDUN::UpdateButtons()
{
    mDialUpNet::ReadNetworkStatus();
    const bool usable = selected() && mDialUpNet::RasInstalled();
    for (int i = 1; i < 4; ++i)
        cmdDUN(i)->setEnabled(usable);
    ui->cmdConnect->setEnabled(usable);
    cmdDUN(0)->setEnabled(true);
}

// The pointer refers into m_profiles and is only good until the next ListEntries. A current item
// that is not selected counts as no selection.
const platform::net::ConnectionProfile* fDUN::selected() const
{
    const QListWidgetItem* item = ui->lstDUN->currentItem();
    if (!item || !item->isSelected())
        return nullptr;
    const int index = item->data(profileRole).toInt();
    return index >= 0 && index < m_profiles.size() ? &m_profiles[index] : nullptr;
}

// The ids of all listed profiles, used to refuse a name already taken.
QStringList fDUN::names() const
{
    QStringList taken;
    for (const platform::net::ConnectionProfile& profile : m_profiles)
        taken.append(profile.id);
    return taken;
}

// Relisting follows even when the action was cancelled or the index matched no case.
void fDUN::runEntryCommand(int index)
{
    switch (index) {
    case 0: newEntry(); break;
    case 1: deleteEntry(); break;
    case 2: renameEntry(); break;
    case 3: editEntry(); break;
    }
    ListEntries();
    UpdateButtons();
}

void fDUN::newEntry()
{
    if (!platform::net::IsRunning()) {
        platform::SystemMessageBox(QStringLiteral("NetworkManager is not running, so no connection can be made."),
                                   dialupTitle, platform::MB_OK | platform::MB_ICONWARNING);
        return;
    }
    // Without an external editor the program's own creation dialog is used; otherwise the editor
    // is started with an empty id, for a new profile.
    if (platform::net::ConnectionEditor().isEmpty())
        fNewDUN::CreateProfile(this, names());
    else
        platform::net::RunConnectionEditor(QString());
}

void fDUN::deleteEntry()
{
    const platform::net::ConnectionProfile* profile = selected();
    if (!profile)
        return;
    // The path is copied before the modal box: events run while it is open, and a relist then
    // would replace m_profiles and leave the profile pointer dangling.
    const QString path = profile->path;
    const int answer = platform::SystemMessageBox(QStringLiteral("Are You sure, You want to delete '") + profile->id
                                                      + QStringLiteral("' Entry ?"),
                                                  dialupTitle, platform::MB_ICONERROR | platform::MB_YESNO);
    if (answer == platform::IDYES)
        platform::net::DeleteProfile(path);
}

void fDUN::renameEntry()
{
    const platform::net::ConnectionProfile* profile = selected();
    if (!profile)
        return;
    const QString path = profile->path;
    // A cancelled box, an empty name or a name refused by IsValidProfileName leaves the profile as
    // it is, without a message.
    const std::optional<QString> name = platform::InputBox(
        QStringLiteral("Type new name of dial-up connection: ") + profile->id, QStringLiteral("Rename Dial-up Account"));
    if (name && !name->isEmpty() && platform::net::IsValidProfileName(*name, names()))
        platform::net::RenameProfile(path, *name);
}

void fDUN::editEntry()
{
    const platform::net::ConnectionProfile* profile = selected();
    if (!profile)
        return;
    if (platform::net::ConnectionEditor().isEmpty()) {
        platform::SystemMessageBox(QStringLiteral("No connection editor is installed: install nm-connection-editor "
                                                  "to change the settings of '%1'.").arg(profile->id),
                                   dialupTitle, platform::MB_OK | platform::MB_ICONINFORMATION);
        return;
    }
    // The editor gets the profile's uuid, while the other actions address it by path.
    platform::net::RunConnectionEditor(profile->uuid);
}

void fDUN::connectEntry()
{
    const platform::net::ConnectionProfile* profile = selected();
    if (!profile)
        return;
    const QString path = profile->path;
    // The window hides and the connected state is set before the result arrives; the callback
    // reports only a failure and then accepts, so the window closes whatever the outcome.
    hide();
    mDialUpNet::SetConnectedState(true);
    platform::net::ConnectProfile(path, this, [this](const platform::net::NmResult& result) {
        if (!result.ok)
            platform::SystemMessageBox(QStringLiteral("DUN is cancelled by user or failed. If it does not work, check configuration."),
                                       QString(), platform::MB_OK | platform::MB_ICONWARNING);
        accept();
    });
}
