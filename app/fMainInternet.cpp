// The main window's Internet commands, which follow the network status, and its network drives.
#include "app/fMain.h"

#include "app/fDUN.h"
#include "app/fDisconnectDrive.h"
#include "app/mDialUpNet.h"
#include "ftp/cBrivoFTP.h"
#include "mail/cBrivoMailEx.h"
#include "platform/net/NetworkShares.h"
#include "platform/prompt/Prompt.h"
#include "platform/prompt/SystemMessageBox.h"

#include "ui_fMain.h"

#include <QAction>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

namespace {

const QString connectTitle = QStringLiteral("Connect Network Drive");
const QString disconnectTitle = QStringLiteral("Disconnect Network Drive");

void warn(const QString& text, const QString& title)
{
    platform::SystemMessageBox(text, title, platform::MB_OK | platform::MB_ICONWARNING);
}

} // namespace

void fMain::setupInternetButtons()
{
    // Opening the Internet menu first refreshes which of its commands are enabled, so the items
    // match the network status at that moment.
    connect(ui->mnuInternet, &QMenu::aboutToShow, this, &fMain::RefreshInternetCommands);
    // A toolbar button first brings the states up to date; one that turns out disabled then ignores
    // the click.
    for (QAction* action : ui->tBarInt->actions()) {
        // Only actions shown as tool buttons get a widget of that type; separators and other
        // widgets give null and are skipped.
        if (auto* button = qobject_cast<QToolButton*>(ui->tBarInt->widgetForAction(action)))
            connect(button, &QToolButton::pressed, this, &fMain::RefreshInternetCommands);
    }
}

void fMain::enableCommand(const QString& name, bool on)
{
    // A name with no action gives a null pointer, and the call then does nothing.
    QAction* action = m_actions.value(name);
    if (action)
        action->setEnabled(on);
}

void fMain::RefreshInternetCommands()
{
    // The status is read again before Online() is asked, so each refresh reflects the current
    // connection.
    mDialUpNet::ReadNetworkStatus();
    const bool online = mDialUpNet::Online();
    // The two mail commands also wait while the mail object is busy, and the command under index 6
    // waits while the FTP object is busy; the command under index 0 stays enabled whatever the
    // status.
    enableCommand(QStringLiteral("mnuInternetSub(2)"), online && !mail().IsBusy());
    enableCommand(QStringLiteral("mnuInternetSub(3)"), online && !mail().IsBusy());
    enableCommand(QStringLiteral("mnuInternetSub(4)"), online);
    enableCommand(QStringLiteral("mnuInternetSub(6)"), online && !m_ftp->IsBusy());
    enableCommand(QStringLiteral("mnuInternetSub(0)"), true);
    // The mail timer is refreshed after the commands, with the status just read.
    refreshMailTimer();
}

void fMain::dialUp()
{
    mDialUpNet::ReadNetworkStatus();
    // Without the dial-up service only an information box is shown, and no dialog opens.
    if (!mDialUpNet::RasInstalled()) {
        platform::SystemMessageBox(mDialUpNet::NotRunningText(), QString(),
                                   platform::MB_OK | platform::MB_ICONINFORMATION);
    } else {
        fDUN::Show(this);
        // A connection made in the window enables the mail and FTP commands.
        RefreshInternetCommands();
    }
    // In either branch the main window is brought back to the front once the box or dialog is
    // gone.
    raise();
}

void fMain::connectNetworkDrive()
{
    // The check comes before the address prompt, so the user is not asked for an address that
    // cannot be mounted.
    if (!platform::net::CanMountShares()) {
        warn(QStringLiteral("Network drives are connected through the desktop's gio tool, which is not installed "
                            "(package libglib2.0-bin, with gvfs-backends for the network protocols)."),
             connectTitle);
        return;
    }
    const std::optional<QString> address = platform::InputBox(
        QStringLiteral("Address of the network folder, for example smb://server/share or sftp://user@host/folder:"),
        connectTitle);
    // A cancelled prompt gives no value and a blank one is empty after trimming; both end here
    // without mounting.
    if (!address || address->trimmed().isEmpty())
        return;
    const QString typed = address->trimmed();
    // MountShare reports its result later through the callback. The first lambda answers its
    // questions through an input box, and secret masks the typing for passwords. The address is
    // captured by value because the callback can run after this function has returned.
    platform::net::MountShare(
        typed, [](const QString& question, bool secret) { return platform::InputBox(question, connectTitle, QString(), secret); },
        this, [this, typed](const platform::net::ShareResult& mounted) {
            // A failure with no output text is not reported.
            if (!mounted.ok && !mounted.output.isEmpty())
                warn(QStringLiteral("%1 could not be connected:\n%2").arg(typed, mounted.output), connectTitle);
        });
}

void fMain::disconnectNetworkDrive()
{
    platform::net::ReadMountedShares(this, [this](const QList<platform::net::NetworkShare>& shares) {
        if (shares.isEmpty()) {
            platform::SystemMessageBox(QStringLiteral("No network drive is connected."), disconnectTitle,
                                       platform::MB_OK | platform::MB_ICONINFORMATION);
            return;
        }
        // The labels are built in the order of the shares, so the index the user chooses picks
        // both the label and the share.
        QStringList names;
        for (const platform::net::NetworkShare& share : shares)
            names.append(share.name + QStringLiteral("  (") + share.location + u')');
        const std::optional<int> chosen = fDisconnectDrive::Choose(this, names);
        // Closing the chooser gives no index and disconnects nothing.
        if (!chosen)
            return;
        // The label is copied because the unmount callback outlives this lambda and uses it in the
        // warning.
        const QString name = names.at(*chosen);
        platform::net::UnmountShare(shares.at(*chosen), this, [this, name](const platform::net::ShareResult& unmounted) {
            if (!unmounted.ok && !unmounted.output.isEmpty())
                warn(QStringLiteral("%1 could not be disconnected:\n%2").arg(name, unmounted.output), disconnectTitle);
        });
    });
}
