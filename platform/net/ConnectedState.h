#pragma once

#include "platform/net/NetworkManager.h"

#include <QList>

// The computer's connection state as one answer with the published flag bits, made from
// NetworkManager when it runs and from the kernel's interfaces when it does not.
namespace platform::net {

enum ConnectionFlag : quint32 {
    ConnectionModem = 0x01,
    ConnectionLan = 0x02,
    ConnectionProxy = 0x04,
    ConnectionModemBusy = 0x08,
    ConnectionRasInstalled = 0x10,
    ConnectionOffline = 0x20,
    ConnectionConfigured = 0x40,
};

struct ConnectedState {
    bool connected = false;
    quint32 flags = 0;
};

// One network interface as the kernel reports it.
struct InterfaceState {
    bool loopback = false;
    bool up = false;        // up and running
    bool pointToPoint = false;
    bool hasAddress = false;
};

// The state NetworkManager's picture gives; workOffline is this program's own offline mode.
ConnectedState StateFromNetworkManager(const NetworkSnapshot& snapshot, bool proxyInEnvironment, bool workOffline);
// The state the kernel's interfaces give when NetworkManager does not run.
ConnectedState StateFromInterfaces(const QList<InterfaceState>& interfaces, bool proxyInEnvironment, bool workOffline);

// The state now.
ConnectedState ReadConnectedState();
// This program's own offline mode: while it is on, the computer counts as offline.
void SetWorkOffline(bool offline);
bool WorkOffline();
// The environment names a proxy (http_proxy, https_proxy, all_proxy, either case).
bool ProxyInEnvironment();

} // namespace platform::net
