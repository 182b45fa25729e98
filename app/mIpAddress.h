#pragma once

#include <QString>

// The computer's host name and IP address for the configuration dialog's network page. Failures
// are told to the user in a message box and give an empty text.
namespace mIpAddress {

QString HostName();
// The first IPv4 address of the host that is not a loopback one; a loopback address only when
// the computer has no other.
QString IpAddress();

} // namespace mIpAddress
