#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QObject;

// NetworkManager over the system bus: the state of the network and its connection profiles, which
// stand in for the dial-up phonebook. Every call is synchronous; reading the status gives up after a
// second, the other calls after ten. None raises. Without NetworkManager on the bus every query
// answers "not running".
namespace platform::net {

inline constexpr auto NetworkManagerService = "org.freedesktop.NetworkManager";

// NetworkManager's numbers for the state of an active connection and of the network as a whole.
enum ActiveState : unsigned { ActiveUnknown = 0, ActiveActivating = 1, ActiveActivated = 2, ActiveDeactivating = 3, ActiveDeactivated = 4 };
enum NetworkState : unsigned { StateAsleep = 10, StateConnectedLocal = 50 };

// A stored connection profile.
struct ConnectionProfile {
    QString path;   // its object path under Settings
    QString id;     // the name the user sees
    QString uuid;
    QString type;   // connection.type: "802-3-ethernet", "802-11-wireless", "gsm", …
};

// One active connection.
struct ActiveConnection {
    QString type;
    unsigned state = ActiveUnknown;
    QString profilePath;
};

// What NetworkManager says about the network as a whole.
struct NetworkSnapshot {
    bool running = false;
    unsigned state = 0;          // a NetworkState: 10 asleep, 20 disconnected, … 50 local, 60 site, 70 global
    unsigned connectivity = 0;   // 0 unknown, 1 none, 2 portal, 3 limited, 4 full
    bool networkingEnabled = true;
    QList<ActiveConnection> active;
    bool activeProxy = false;    // an active profile takes its proxy from the network (proxy.method auto)
    int profileCount = 0;        // stored profiles, the loopback one not counted
};

// Kinds of profile our own "new profile" dialog offers when the desktop has no connection editor.
enum class ProfileKind { Wired, WiFi, MobileBroadband };

// A call's outcome: ok, or the reason NetworkManager gave.
struct NmResult {
    bool ok = false;
    QString error;
    QString path;   // the object the call made, when it made one
};

bool IsRunning();
// Counts the profiles from NetworkManager's list, reading the settings only of those it has not
// seen before.
NetworkSnapshot ReadSnapshot();
// The stored profiles, without the loopback one, in NetworkManager's order; empty when not running.
QList<ConnectionProfile> ListProfiles();
// A name a new or renamed profile may take: not blank, no control characters, not starting with
// a dot, at most 256 characters, and none of the taken names (letter case aside).
bool IsValidProfileName(const QString& name, const QStringList& taken);
NmResult AddProfile(const QString& name, ProfileKind kind);
NmResult RenameProfile(const QString& path, const QString& newName);
NmResult DeleteProfile(const QString& path);
// Activates a profile; done gets the outcome on receiver's thread once it is up or has failed
// (never after receiver is gone). A profile that needs secrets gets them from the desktop's secret
// agent, which asks the user.
void ConnectProfile(const QString& path, QObject* receiver, std::function<void(const NmResult&)> done);

// The desktop's connection editor (nm-connection-editor), empty when it is not installed.
QString ConnectionEditor();
// Starts the editor on one profile (or, with an empty uuid, to create one); false when it cannot.
bool RunConnectionEditor(const QString& uuid);

} // namespace platform::net
