#pragma once

#include <QHostAddress>
#include <QList>
#include <QString>

// The computer's own name and addresses.
namespace platform::net {

struct HostNameResult {
    QString name;
    int error = 0;   // the Winsock error number when the name could not be read, else 0
};

HostNameResult LocalHostName();
// The IPv4 addresses a host name resolves to, in the resolver's order; empty when it does not.
QList<QHostAddress> ResolveIPv4(const QString& name);
// The IPv4 addresses of the interfaces that are up, loopback left out.
QList<QHostAddress> InterfaceIPv4();

} // namespace platform::net
