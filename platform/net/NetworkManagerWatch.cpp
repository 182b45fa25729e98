/*
 * Forwards each change of owner of NetworkManager's name on the system bus as runningChanged,
 * whether the service has just appeared, gone away or been replaced by another process.
 */
#include "platform/net/NetworkManagerWatch.h"

#include "platform/net/NetworkManager.h"

#include <QDBusConnection>
#include <QDBusServiceWatcher>

namespace platform::net {

NetworkManagerWatch::NetworkManagerWatch(QObject* parent)
    : QObject(parent)
    , m_watcher(new QDBusServiceWatcher(QString::fromLatin1(NetworkManagerService), QDBusConnection::systemBus(),
                                        QDBusServiceWatcher::WatchForOwnerChange, this))
{
    connect(m_watcher, &QDBusServiceWatcher::serviceOwnerChanged, this, &NetworkManagerWatch::runningChanged);
}

} // namespace platform::net
