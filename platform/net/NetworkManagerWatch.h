#pragma once

#include <QObject>

class QDBusServiceWatcher;

namespace platform::net {

// Tells when NetworkManager starts or stops on the system bus, so a window listing its profiles
// can read them again instead of offering buttons for profiles that are gone.
class NetworkManagerWatch : public QObject {
    Q_OBJECT
public:
    explicit NetworkManagerWatch(QObject* parent = nullptr);

signals:
    void runningChanged();

private:
    QDBusServiceWatcher* m_watcher;
};

} // namespace platform::net
