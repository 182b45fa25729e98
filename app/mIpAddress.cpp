#include "app/mIpAddress.h"

#include "platform/net/HostLookup.h"
#include "platform/prompt/SystemMessageBox.h"

#include <optional>

namespace mIpAddress {
namespace {

void tell(const QString& text)
{
    platform::SystemMessageBox(text, QString(), platform::MB_OK);
}

// The host name, or nothing after telling the user why it could not be read.
std::optional<QString> hostName()
{
    const platform::net::HostNameResult host = platform::net::LocalHostName();
    if (host.error != 0) {
        tell(QStringLiteral("Name service error %1 has occurred. Unable to successfully get Host Name.").arg(host.error));
        return std::nullopt;
    }
    return host.name;
}

} // namespace

QString HostName()
{
    return hostName().value_or(QString());
}

QString IpAddress()
{
    const std::optional<QString> name = hostName();
    if (!name)
        return {};
    // Debian names the host 127.0.1.1 in /etc/hosts: the interfaces know the address others reach.
    const QList<QHostAddress> resolved = platform::net::ResolveIPv4(name->trimmed());
    for (const QHostAddress& address : resolved) {
        if (!address.isLoopback())
            return address.toString();
    }
    const QList<QHostAddress> interfaces = platform::net::InterfaceIPv4();
    if (!interfaces.isEmpty())
        return interfaces.constFirst().toString();
    if (!resolved.isEmpty())
        return resolved.constFirst().toString();
    tell(QStringLiteral("The name service is not responding. Unable to successfully get Host Name."));
    return {};
}

} // namespace mIpAddress
