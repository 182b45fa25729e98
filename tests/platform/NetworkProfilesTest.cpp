// Connection profiles and the network state over the bus, against a NetworkManager stand-in on a
// private bus; never the machine's own NetworkManager.
#include "platform/net/ConnectedState.h"
#include "platform/net/NetworkManager.h"
#include "tests/support/NetworkManagerStandIn.h"
#include "tests/support/WaitUntil.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

using namespace platform::net;
using duopane::test::NetworkManagerStandIn;

namespace {

class NetworkProfiles : public ::testing::Test {
protected:
    // Only the private bus must be up here; leaving NetworkManager unstarted is what lets
    // WithoutNetworkManagerNothingIsOffered test its absence.
    void SetUp() override { ASSERT_TRUE(nm.busRunning()); }

    // Ids in ListProfiles order, so a test can compare the whole listing in one check.
    QStringList ids()
    {
        QStringList list;
        for (const ConnectionProfile& p : ListProfiles())
            list.append(p.id);
        return list;
    }
    // Each lookup calls ListProfiles again. A missing id records a non-fatal failure and returns a
    // default profile with an empty path, so the checks that follow fail instead of the test
    // stopping.
    ConnectionProfile profileNamed(const QString& id)
    {
        for (const ConnectionProfile& p : ListProfiles())
            if (p.id == id)
                return p;
        ADD_FAILURE() << "no profile " << id.toStdString();
        return {};
    }
    // The outcome the activation reports, the test's event loop running meanwhile.
    NmResult connectAndWait(const QString& path)
    {
        // The callback fills outcome, and waitUntil runs the event loop until it is set. receiver
        // lives only for this call; after the 60 s limit a default NmResult is returned.
        QObject receiver;
        std::optional<NmResult> outcome;
        ConnectProfile(path, &receiver, [&](const NmResult& result) { outcome = result; });
        EXPECT_TRUE(duopane::test::waitUntil([&] { return outcome.has_value(); }, 60000));
        return outcome.value_or(NmResult{});
    }

    NetworkManagerStandIn nm;
};

TEST_F(NetworkProfiles, WithoutNetworkManagerNothingIsOffered)
{
    EXPECT_FALSE(IsRunning());
    EXPECT_TRUE(ListProfiles().isEmpty());
    EXPECT_FALSE(ReadSnapshot().running);
    EXPECT_FALSE(AddProfile("Home", ProfileKind::Wired).ok);
    EXPECT_FALSE(connectAndWait("/org/freedesktop/NetworkManager/Settings/1").ok);
    EXPECT_EQ(ReadConnectedState().flags & ConnectionRasInstalled, 0u);
}

// The loopback profile is neither listed nor counted in profileCount. The other two keep the order
// they were added in, and the name with quotes and Cyrillic letters comes back unchanged.
TEST_F(NetworkProfiles, ProfilesAreListedWithNameUuidAndTypeLoopbackLeftOut)
{
    ASSERT_TRUE(nm.start());
    nm.addProfile("Wired connection 1", "11111111-1111-1111-1111-111111111111", "802-3-ethernet");
    nm.addProfile("lo", "22222222-2222-2222-2222-222222222222", "loopback");
    nm.addProfile("Büro \"Nord\" 'Ост'", "33333333-3333-3333-3333-333333333333", "gsm");
    const QList<ConnectionProfile> profiles = ListProfiles();
    ASSERT_EQ(profiles.size(), 2);
    EXPECT_EQ(profiles[0].id, "Wired connection 1");
    EXPECT_EQ(profiles[0].uuid, "11111111-1111-1111-1111-111111111111");
    EXPECT_EQ(profiles[0].type, "802-3-ethernet");
    EXPECT_EQ(profiles[1].id, "Büro \"Nord\" 'Ост'");
    EXPECT_EQ(profiles[1].type, "gsm");
    EXPECT_EQ(ReadSnapshot().profileCount, 2);
}

TEST_F(NetworkProfiles, AddRenameAndDeleteGoThroughNetworkManager)
{
    ASSERT_TRUE(nm.start());
    // Each ProfileKind must produce the NetworkManager connection type checked below; the names
    // carry non-ASCII letters and quotes.
    const struct {
        ProfileKind kind;
        QString name, type;
    } kinds[] = {{ProfileKind::Wired, "Cable", "802-3-ethernet"},
                 {ProfileKind::WiFi, "Café Ñandú", "802-11-wireless"},
                 {ProfileKind::MobileBroadband, "Handy \"LTE\"", "gsm"}};
    for (const auto& k : kinds) {
        const NmResult made = AddProfile(k.name, k.kind);
        ASSERT_TRUE(made.ok) << made.error.toStdString();
        EXPECT_FALSE(made.path.isEmpty());
        const ConnectionProfile p = profileNamed(k.name);
        EXPECT_EQ(p.type, k.type);
        // 36 is the length of a UUID in hyphenated text, so AddProfile gave each new profile one.
        EXPECT_EQ(p.uuid.size(), 36);
    }
    const ConnectionProfile cafe = profileNamed("Café Ñandú");
    // A rename changes only the id; uuid, type and object path stay the same.
    const NmResult renamed = RenameProfile(cafe.path, "Küche 'oben'");
    ASSERT_TRUE(renamed.ok) << renamed.error.toStdString();
    const ConnectionProfile kitchen = profileNamed("Küche 'oben'");
    EXPECT_EQ(kitchen.uuid, cafe.uuid);
    EXPECT_EQ(kitchen.type, "802-11-wireless");
    EXPECT_EQ(kitchen.path, cafe.path);

    ASSERT_TRUE(DeleteProfile(profileNamed("Cable").path).ok);
    // After Cable is deleted, the other two keep their order of creation.
    EXPECT_EQ(ids(), QStringList({"Küche 'oben'", "Handy \"LTE\""}));
}

// A rename sends back everything the profile holds, nested values with their types, so a static
// address or DNS server list survives it.
TEST_F(NetworkProfiles, RenamingKeepsEveryOtherSetting)
{
    ASSERT_TRUE(nm.start());
    const QString path = nm.addProfile("Static", "12121212-1212-1212-1212-121212121212", "802-3-ethernet");
    // describe gives each setting as "group.key signature value". This profile carries a DNS list
    // and nested address data, which a rename must send back with their D-Bus types.
    QStringList before = nm.describe(path);
    ASSERT_TRUE(before.contains("ipv4.dns au")) << before.join(" | ").toStdString();
    ASSERT_TRUE(before.contains("ipv4.address-data aa{sv}")) << before.join(" | ").toStdString();
    ASSERT_TRUE(RenameProfile(path, "Static ünd \"fest\"").ok);
    QStringList after = nm.describe(path);
    EXPECT_TRUE(after.contains("connection.id s Static ünd \"fest\""));
    // Dropping the one changed id line from each side must leave the lists equal, which shows
    // every other setting, types included, came back as it was.
    before.removeAll("connection.id s Static");
    after.removeAll("connection.id s Static ünd \"fest\"");
    EXPECT_EQ(after, before);
}

TEST_F(NetworkProfiles, RefusedChangesReportNetworkManagersReason)
{
    ASSERT_TRUE(nm.start());
    const QString path = nm.addProfile("Locked", "44444444-4444-4444-4444-444444444444", "802-3-ethernet");
    nm.refuseChanges(true);
    const NmResult renamed = RenameProfile(path, "Open");
    EXPECT_FALSE(renamed.ok);
    EXPECT_EQ(renamed.error, "not allowed");
    EXPECT_FALSE(DeleteProfile(path).ok);
    EXPECT_EQ(ids(), QStringList({"Locked"}));
}

TEST_F(NetworkProfiles, ConnectingWaitsForTheOutcome)
{
    ASSERT_TRUE(nm.start());
    struct Case {
        QString uuid, outcome;
        bool ok;
    } cases[] = {{"55555555-5555-5555-5555-555555555555", "activate", true},
                 {"66666666-6666-6666-6666-666666666666", "fail", false},
                 {"77777777-7777-7777-7777-777777777777", "refuse", false}};
    for (const Case& c : cases) {
        const QString path = nm.addProfile("Line " + c.outcome, c.uuid, "gsm");
        nm.setOutcome(c.uuid, c.outcome);
        const NmResult result = connectAndWait(path);
        EXPECT_EQ(result.ok, c.ok) << c.outcome.toStdString();
        EXPECT_EQ(result.error.isEmpty(), c.ok) << c.outcome.toStdString();
        if (c.outcome == "refuse") {
            EXPECT_EQ(result.error, "No suitable device found for this connection.");
        }
    }
    // The failed profile was activated and then failed, so it is in the activated list; the
    // refused one never reached activation and is not.
    EXPECT_EQ(nm.activated(), QStringList({cases[0].uuid, cases[1].uuid}));
    // After the loop the successful gsm connection is the only active one. ReadConnectedState
    // reports connected with both the modem and the RAS flag set.
    const NetworkSnapshot snapshot = ReadSnapshot();
    EXPECT_EQ(snapshot.state, 70u);
    ASSERT_EQ(snapshot.active.size(), 1);
    EXPECT_EQ(snapshot.active[0].type, "gsm");
    EXPECT_EQ(snapshot.active[0].state, 2u);
    EXPECT_TRUE(ReadConnectedState().connected);
    EXPECT_EQ(ReadConnectedState().flags & (ConnectionModem | ConnectionRasInstalled), ConnectionModem | ConnectionRasInstalled);
}

TEST_F(NetworkProfiles, TheSnapshotReadsStateActiveConnectionsAndProxy)
{
    ASSERT_TRUE(nm.start());
    const QString office = nm.addProfile("Office", "88888888-8888-8888-8888-888888888888", "802-11-wireless", 1);
    nm.setNetwork(60, 3, true);
    nm.addActive("802-11-wireless", 2, office);
    const NetworkSnapshot s = ReadSnapshot();
    EXPECT_TRUE(s.running);
    EXPECT_EQ(s.state, 60u);
    EXPECT_EQ(s.connectivity, 3u);
    EXPECT_TRUE(s.networkingEnabled);
    EXPECT_TRUE(s.activeProxy);
    ASSERT_EQ(s.active.size(), 1);
    EXPECT_EQ(s.active[0].profilePath, office);
}

// The status is read at every opening of the Internet menu, and a laptop remembers dozens of
// networks: their settings are read once, not at every reading, while the count still follows
// profiles made and deleted. The settings of an active connection (its proxy) are read once each time.
TEST_F(NetworkProfiles, TheSnapshotReadsEachProfileOnceAndFollowsChanges)
{
    ASSERT_TRUE(nm.start());
    // Thirty remembered networks plus loopback. The first reading makes 31 GetSettings calls,
    // because loopback is read too even though it is not counted.
    constexpr int remembered = 30;
    nm.addProfile("lo", "00000000-0000-0000-0000-000000000001", "loopback");
    for (int i = 0; i < remembered; ++i) {
        const QString uuid = QString("00000000-0000-0000-0001-%1").arg(i, 12, 10, QChar('0'));
        nm.addProfile(QString("Café %1").arg(i), uuid, "802-11-wireless");
    }
    EXPECT_EQ(ReadSnapshot().profileCount, remembered);
    const int firstReading = nm.calls("GetSettings");
    EXPECT_EQ(firstReading, remembered + 1);

    // The steps run in order, each on the state the one before left. A profile added costs one
    // read, a deleted one costs none, and while a connection is active every reading reads its
    // settings once more, as the "still connected" row shows.
    const struct Step {
        const char* what;
        std::function<void()> change;
        int profiles;
        int settingsRead;   // GetSettings calls the reading after the change makes
    } steps[] = {
        {"unchanged", [] {}, remembered, 0},
        {"added", [&] { nm.addProfile("Hotel", "00000000-0000-0000-0002-000000000001", "802-11-wireless"); }, remembered + 1, 1},
        {"deleted", [&] { ASSERT_TRUE(DeleteProfile(profileNamed("Café 7").path).ok); }, remembered, 0},
        {"connected", [&] { nm.addActive("802-11-wireless", 2, profileNamed("Hotel").path); }, remembered, 1},
        {"still connected", [] {}, remembered, 1},
    };
    for (const Step& step : steps) {
        step.change();
        const int before = nm.calls("GetSettings");
        EXPECT_EQ(ReadSnapshot().profileCount, step.profiles) << step.what;
        EXPECT_EQ(nm.calls("GetSettings") - before, step.settingsRead) << step.what;
    }
}

// Object paths are numbered afresh when NetworkManager restarts, so a path seen before may now be
// another profile.
TEST_F(NetworkProfiles, ARestartedNetworkManagerIsCountedAfresh)
{
    // After the restart, loopback takes a fresh path and Office returns with its old uuid. The
    // count must come from the new instance alone: 1, not the 2 seen before.
    ASSERT_TRUE(nm.start());
    nm.addProfile("Office", "abababab-0000-0000-0000-000000000001", "802-3-ethernet");
    nm.addProfile("Home", "abababab-0000-0000-0000-000000000002", "802-3-ethernet");
    ASSERT_EQ(ReadSnapshot().profileCount, 2);
    ASSERT_TRUE(nm.stop());
    ASSERT_TRUE(nm.start());
    nm.addProfile("lo", "abababab-0000-0000-0000-000000000003", "loopback");
    nm.addProfile("Office", "abababab-0000-0000-0000-000000000001", "802-3-ethernet");
    EXPECT_EQ(ReadSnapshot().profileCount, 1);
}

TEST_F(NetworkProfiles, NetworkManagerStoppingLeavesNothingBehind)
{
    ASSERT_TRUE(nm.start());
    nm.addProfile("Office", "99999999-9999-9999-9999-999999999999", "802-3-ethernet");
    ASSERT_EQ(ListProfiles().size(), 1);
    ASSERT_TRUE(nm.stop());
    EXPECT_FALSE(IsRunning());
    EXPECT_TRUE(ListProfiles().isEmpty());
    EXPECT_FALSE(ReadSnapshot().running);
}

} // namespace
