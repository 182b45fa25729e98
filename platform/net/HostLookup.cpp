/*
 * Reads the computer's host name, resolves names to IPv4 addresses through getaddrinfo, and lists
 * the IPv4 addresses of the interfaces that are up and not loopback. A failure comes back as an
 * error number or as an empty list.
 */
#include "platform/net/HostLookup.h"

#include "platform/net/WinsockError.h"

#include <QNetworkInterface>

#include <cerrno>
#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform::net {

HostNameResult LocalHostName()
{
    char name[256] = {};
    // The zeroed buffer and the one byte held back keep the name terminated even if gethostname
    // truncates it without a terminator.
    if (gethostname(name, sizeof name - 1) != 0)
        return {{}, errno == ENAMETOOLONG ? int(WinsockError::InvalidArgument) : int(WinsockError::NetworkSubsystemFailed)};
    return {QString::fromLocal8Bit(name), 0};
}

QList<QHostAddress> ResolveIPv4(const QString& name)
{
    QList<QHostAddress> found;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    if (name.isEmpty() || getaddrinfo(name.toLocal8Bit().constData(), nullptr, &hints, &list) != 0)
        return found;
    for (const addrinfo* entry = list; entry; entry = entry->ai_next) {
        const QHostAddress address(entry->ai_addr);
        // A repeated address is kept only at its first place, so the resolver's order survives.
        if (!found.contains(address))
            found.append(address);
    }
    freeaddrinfo(list);
    return found;
}

QList<QHostAddress> InterfaceIPv4()
{
    QList<QHostAddress> found;
    for (const QNetworkInterface& i : QNetworkInterface::allInterfaces()) {
        const auto flags = i.flags();
        if (flags.testFlag(QNetworkInterface::IsLoopBack) || !flags.testFlag(QNetworkInterface::IsUp))
            continue;
        for (const QNetworkAddressEntry& entry : i.addressEntries()) {
            if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol)
                found.append(entry.ip());
        }
    }
    return found;
}

} // namespace platform::net
