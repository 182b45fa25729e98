#pragma once

#include "platform/net/ShareResult.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class QObject;

// Network folders the user connects and disconnects: the desktop's own mounts through gio (the
// same ones the file managers of the desktop show) and the kernel's network file systems.
namespace platform::net {

struct NetworkShare {
    QString name;       // what the user sees
    QString location;   // the gio address, or the mount point of a kernel mount
    bool kernel = false;
};

// The desktop's mount tool (gio) is installed.
bool CanMountShares();
// The tools run on their own: each outcome reaches done from receiver's event loop once the tool
// has ended, never after receiver is gone. An output left empty on failure means the user cancelled.
using ShareDone = std::function<void(const ShareResult&)>;
// Mounts a network address (smb://server/share, sftp://host/folder, …), answering the mount's
// questions through ask.
void MountShare(const QString& address, const AskCredential& ask, QObject* receiver, ShareDone done);
// The desktop's network mounts and the kernel's.
void ReadMountedShares(QObject* receiver, std::function<void(const QList<NetworkShare>&)> done);
void UnmountShare(const NetworkShare& share, QObject* receiver, ShareDone done);

// The network mounts in the text of "gio mount -l" and in a mountinfo table.
QList<NetworkShare> SharesFromGioList(const QString& text);
QList<NetworkShare> SharesFromMountInfo(const QByteArray& mountinfo);

} // namespace platform::net
