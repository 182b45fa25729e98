/*
 * Reduces the computer's network situation to a connected answer plus ConnectionFlag bits.
 * ReadConnectedState uses NetworkManager's snapshot when the daemon answers, and otherwise builds
 * one InterfaceState per kernel interface. The two StateFrom functions do the reducing and take
 * every input as a parameter. The process-wide offline mode set through SetWorkOffline is passed
 * to them on each reading and forces the answer to not connected.
 */
#include "platform/net/ConnectedState.h"

#include <QNetworkInterface>

#include <algorithm>

namespace platform::net {
namespace {

// False until SetWorkOffline changes it; read again on every ReadConnectedState call.
bool s_workOffline = false;

bool isLanType(const QString& type)
{
    static const QStringList lan = {"802-3-ethernet", "802-11-wireless", "bridge", "bond", "team", "vlan",
                                    "infiniband", "macvlan", "olpc-mesh", "wifi-p2p"};
    return lan.contains(type);
}

// Links that dial out: mobile broadband, Bluetooth dial-up, PPP over Ethernet or DSL.
bool isModemType(const QString& type)
{
    static const QStringList modem = {"gsm", "cdma", "bluetooth", "pppoe", "adsl"};
    return modem.contains(type);
}

// True when some active connection has a type that ofType accepts and one of the listed states; an
// empty list of active connections gives false.
bool anyActive(const NetworkSnapshot& s, bool (*ofType)(const QString&), std::initializer_list<unsigned> states)
{
    return std::any_of(s.active.begin(), s.active.end(), [&](const ActiveConnection& a) {
        return ofType(a.type) && std::find(states.begin(), states.end(), a.state) != states.end();
    });
}

quint32 flag(bool on, ConnectionFlag bit)
{
    return on ? quint32(bit) : 0u;
}

} // namespace

ConnectedState StateFromNetworkManager(const NetworkSnapshot& s, bool proxyInEnvironment, bool workOffline)
{
    const bool lan = anyActive(s, isLanType, {ActiveActivated});
    const bool modem = anyActive(s, isModemType, {ActiveActivated});
    const bool disabled = !s.networkingEnabled || s.state == StateAsleep;
    ConnectedState state;
    // An activated wired or wireless link counts even when the overall state is below
    // StateConnectedLocal; offline mode, disabled networking or sleep override everything.
    state.connected = s.running && !workOffline && !disabled && (s.state >= StateConnectedLocal || lan || modem);
    // The modem and LAN bits need an activated link, while a modem that is still activating or
    // deactivating sets only ModemBusy.
    state.flags = flag(modem, ConnectionModem) | flag(lan, ConnectionLan)
        | flag(proxyInEnvironment || s.activeProxy, ConnectionProxy)
        | flag(anyActive(s, isModemType, {ActiveActivating, ActiveDeactivating}), ConnectionModemBusy)
        | flag(s.running, ConnectionRasInstalled) | flag(workOffline || disabled, ConnectionOffline)
        | flag(s.profileCount > 0, ConnectionConfigured);
    return state;
}

ConnectedState StateFromInterfaces(const QList<InterfaceState>& interfaces, bool proxyInEnvironment, bool workOffline)
{
    bool lan = false, modem = false, configured = false;
    for (const InterfaceState& i : interfaces) {
        if (i.loopback)
            continue;
        configured = true;
        // Any non-loopback interface, even a down one, marks the computer configured. One that is
        // up with an address sets modem if point-to-point, else lan: an eth0 without an address
        // beside a ppp0 with one gives modem only, and connected.
        const bool usable = i.up && i.hasAddress;
        (i.pointToPoint ? modem : lan) |= usable;
    }
    ConnectedState state;
    state.connected = !workOffline && (lan || modem);
    state.flags = flag(modem, ConnectionModem) | flag(lan, ConnectionLan) | flag(proxyInEnvironment, ConnectionProxy)
        | flag(workOffline, ConnectionOffline) | flag(configured, ConnectionConfigured);
    return state;
}

ConnectedState ReadConnectedState()
{
    const NetworkSnapshot snapshot = ReadSnapshot();
    if (snapshot.running)
        return StateFromNetworkManager(snapshot, ProxyInEnvironment(), s_workOffline);
    QList<InterfaceState> interfaces;
    for (const QNetworkInterface& i : QNetworkInterface::allInterfaces()) {
        const auto f = i.flags();
        interfaces.append({f.testFlag(QNetworkInterface::IsLoopBack),
                           f.testFlag(QNetworkInterface::IsUp) && f.testFlag(QNetworkInterface::IsRunning),
                           f.testFlag(QNetworkInterface::IsPointToPoint) || i.type() == QNetworkInterface::Ppp,
                           !i.addressEntries().isEmpty()});
    }
    return StateFromInterfaces(interfaces, ProxyInEnvironment(), s_workOffline);
}

void SetWorkOffline(bool offline)
{
    s_workOffline = offline;
}

bool WorkOffline()
{
    return s_workOffline;
}

bool ProxyInEnvironment()
{
    for (const char* name : {"http_proxy", "https_proxy", "all_proxy", "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY"}) {
        if (!qEnvironmentVariableIsEmpty(name))
            return true;
    }
    return false;
}

} // namespace platform::net
