// How NetworkManager's picture and the kernel's interfaces become the connection state and its flags.
#include "platform/net/ConnectedState.h"

#include <gtest/gtest.h>

using namespace platform::net;

namespace {

// Single-letter aliases for the flag bits keep each row of the expectation tables on one line.
constexpr quint32 M = ConnectionModem, L = ConnectionLan, P = ConnectionProxy, B = ConnectionModemBusy,
                  R = ConnectionRasInstalled, O = ConnectionOffline, C = ConnectionConfigured;

// Each row gives the input snapshot, the environment-proxy and offline-mode inputs, and the
// expected connected value and flag set.
struct NmCase {
    const char* what;
    NetworkSnapshot snapshot;
    bool proxyEnv, workOffline;
    bool connected;
    quint32 flags;
};

// Builds a snapshot of a running daemon with the given state number, active connections (type,
// state number, profile path), stored profile count and networking switch. By default there are
// two stored profiles and networking is on.
NetworkSnapshot running(unsigned state, QList<ActiveConnection> active, int profiles = 2, bool enabled = true)
{
    NetworkSnapshot s;
    s.running = true;
    s.state = state;
    s.networkingEnabled = enabled;
    s.active = std::move(active);
    s.profileCount = profiles;
    return s;
}

TEST(ConnectedState, NetworkManagerStatesGiveTheFlags)
{
    // Only the profile's proxy is set here, with none from the environment, yet P is still
    // expected.
    NetworkSnapshot proxied = running(70, {{"802-3-ethernet", 2, "/p/1"}});
    proxied.activeProxy = true;
    // The table pins down several rules. A daemon that is not running gives no flags at all. R
    // comes with any running daemon, but C only when profiles are stored. A VPN alone counts as
    // connected without L or M. A modem that is not in the middle state 2 gives B in place of M.
    // Offline mode keeps the link flag, adds O and reports not connected.
    const NmCase cases[] = {
        {"not running", NetworkSnapshot{}, false, false, false, 0},
        {"disconnected, nothing stored", running(20, {}, 0), false, false, false, R},
        {"wired", running(70, {{"802-3-ethernet", 2, "/p/1"}}), false, false, true, L | R | C},
        {"wireless, site only", running(60, {{"802-11-wireless", 2, "/p/1"}}), false, false, true, L | R | C},
        {"mobile broadband", running(70, {{"gsm", 2, "/p/1"}}), false, false, true, M | R | C},
        {"bluetooth dial-up", running(70, {{"bluetooth", 2, "/p/1"}}), false, false, true, M | R | C},
        {"PPP over Ethernet", running(70, {{"pppoe", 2, "/p/1"}}), false, false, true, M | R | C},
        {"modem dialling", running(40, {{"gsm", 1, "/p/1"}}), false, false, false, B | R | C},
        {"modem hanging up", running(20, {{"cdma", 3, "/p/1"}}), false, false, false, B | R | C},
        {"wired and modem", running(70, {{"802-3-ethernet", 2, "/p/1"}, {"gsm", 2, "/p/2"}}), false, false, true, L | M | R | C},
        {"wired still connecting", running(40, {{"802-3-ethernet", 1, "/p/1"}}), false, false, false, R | C},
        {"only a VPN counted by the daemon", running(70, {{"vpn", 2, "/p/1"}}), false, false, true, R | C},
        {"state unknown, wired up", running(0, {{"802-3-ethernet", 2, "/p/1"}}), false, false, true, L | R | C},
        {"asleep", running(10, {}, 2, false), false, false, false, O | R | C},
        {"networking disabled", running(20, {}, 2, false), false, false, false, O | R | C},
        {"our own offline mode", running(70, {{"802-3-ethernet", 2, "/p/1"}}), false, true, false, L | O | R | C},
        {"proxy from the environment", running(70, {{"802-3-ethernet", 2, "/p/1"}}), true, false, true, L | P | R | C},
        {"proxy from the profile", proxied, false, false, true, L | P | R | C},
    };
    for (const NmCase& c : cases) {
        const ConnectedState state = StateFromNetworkManager(c.snapshot, c.proxyEnv, c.workOffline);
        EXPECT_EQ(state.connected, c.connected) << c.what;
        // The flags are printed in hex on failure, so the differing bits can be read off directly.
        EXPECT_EQ(state.flags, c.flags) << c.what << ": 0x" << std::hex << state.flags;
    }
}

TEST(ConnectedState, WithoutNetworkManagerTheInterfacesDecide)
{
    // Each value differs from ethUp in exactly one field: the first for lo, the second for
    // ethDown, the third for pppUp and the fourth for ethNoAddress.
    const InterfaceState lo{true, true, false, true}, ethUp{false, true, false, true}, ethDown{false, false, false, true},
                         ethNoAddress{false, true, false, false}, pppUp{false, true, true, true};
    struct Case {
        const char* what;
        QList<InterfaceState> interfaces;
        bool workOffline, connected;
        quint32 flags;
    } cases[] = {
        {"loopback only", {lo}, false, false, 0},
        {"wired up", {lo, ethUp}, false, true, L | C},
        {"wired down", {lo, ethDown}, false, false, C},
        {"wired without an address", {ethNoAddress}, false, false, C},
        {"PPP link up", {lo, pppUp}, false, true, M | C},
        {"our own offline mode", {ethUp}, true, false, L | O | C},
    };
    for (const Case& c : cases) {
        const ConnectedState state = StateFromInterfaces(c.interfaces, false, c.workOffline);
        EXPECT_EQ(state.connected, c.connected) << c.what;
        EXPECT_EQ(state.flags, c.flags) << c.what << ": 0x" << std::hex << state.flags;
        // This holds for every row, since R appears only in the NetworkManager table above.
        EXPECT_EQ(state.flags & R, 0u) << "no dial-up service without NetworkManager";
    }
}

TEST(ProfileNames, AreCheckedLikePhonebookEntries)
{
    // Taken names are matched without regard to letter case, so "office" is rejected.
    const QStringList taken = {"Office", "Zuhause"};
    struct Case {
        QString name;
        bool valid;
    } cases[] = {
        {"Home", true},
        {"Büro \"Nord\" 'B'", true},
        {"Интернет", true},
        {"office", false},          // taken, letter case aside
        {"Zuhause", false},
        {"", false},
        {"   ", false},
        {".hidden", false},
        {"tab\there", false},
        {QString(256, u'x'), true},
        {QString(257, u'x'), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsValidProfileName(c.name, taken), c.valid) << c.name.toStdString();
}

} // namespace
