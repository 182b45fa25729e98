#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

// Network folders the user connects and disconnects: the desktop's own mounts through gio (the
// same ones the file managers of the desktop show) and the kernel's network file systems.
namespace platform::net {

struct NetworkShare {
    QString name;       // what the user sees
    QString location;   // the gio address, or the mount point of a kernel mount
    bool kernel = false;
};

struct ShareResult {
    bool ok = false;
    QString output;     // what the tool said: its error when it failed; empty when the user cancelled
};

// Asks the user a question the mount asks (user, domain, password); nothing cancels the mount.
using AskCredential = std::function<std::optional<QString>(const QString& question, bool secret)>;

// The desktop's mount tool (gio) is installed.
bool CanMountShares();
// Mounts a network address (smb://server/share, sftp://host/folder, …), answering the mount's
// questions through ask, and waits, letting events run, until it has ended.
ShareResult MountShare(const QString& address, const AskCredential& ask);
QList<NetworkShare> MountedShares();
ShareResult UnmountShare(const NetworkShare& share);

// The network mounts in the text of "gio mount -l" and in a mountinfo table.
QList<NetworkShare> SharesFromGioList(const QString& text);
QList<NetworkShare> SharesFromMountInfo(const QByteArray& mountinfo);

} // namespace platform::net
