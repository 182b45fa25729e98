/*
 * ReadNetworkStatus first clears work-offline, then reads the connected state once. It caches five
 * flags in s_flags for the accessors and returns one "Caption = True/False" line per flag bit,
 * each ended by CR LF. The accessors return false until ReadNetworkStatus has run.
 */
#include "app/mDialUpNet.h"

#include "platform/net/ConnectedState.h"

namespace mDialUpNet {
namespace {

struct Flags {
    bool online = false;
    bool lan = false;
    bool modem = false;
    bool rasInstalled = false;
    bool modemBusy = false;
};

Flags s_flags;

QString line(const char* caption, quint32 flags, platform::net::ConnectionFlag bit)
{
    // Example: with the bit set in flags, the caption "Modem Busy = " gives "Modem Busy =
    // True\r\n".
    return QString::fromLatin1(caption) + ((flags & bit) ? QStringLiteral("True") : QStringLiteral("False"))
        + QStringLiteral("\r\n");
}

} // namespace

bool Online() { return s_flags.online; }
bool Lan() { return s_flags.lan; }
bool Modem() { return s_flags.modem; }
bool RasInstalled() { return s_flags.rasInstalled; }
bool ModemBusy() { return s_flags.modemBusy; }

QString NotRunningText()
{
    return QStringLiteral("NetworkManager is not running !!!\r\nDial-up and other network connections are made "
                          "through NetworkManager: start it (systemctl start NetworkManager) and try again.");
}

QString ReadNetworkStatus()
{
    using namespace platform::net;
    // Work-offline is cleared before reading, so both the cached flags and the report describe the
    // connection with offline mode off.
    SetConnectedState(true);
    const ConnectedState state = ReadConnectedState();
    const quint32 f = state.flags;
    s_flags = {state.connected, (f & ConnectionLan) != 0, (f & ConnectionModem) != 0,
               (f & ConnectionRasInstalled) != 0, (f & ConnectionModemBusy) != 0};
    return line("Connection via LAN = ", f, ConnectionLan) + line("Connection via Modem = ", f, ConnectionModem)
        + line("Connection via Proxy = ", f, ConnectionProxy) + line("NetworkManager Running = ", f, ConnectionRasInstalled)
        + line("Modem Busy = ", f, ConnectionModemBusy)
        + line("Configured Network Connection = ", f, ConnectionConfigured)
        + line("Offline Connection = ", f, ConnectionOffline);
}

void SetConnectedState(bool connected)
{
    platform::net::SetWorkOffline(!connected);
}

} // namespace mDialUpNet
