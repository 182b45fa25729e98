#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace duopane::test {

// A private message bus that the program takes for the system bus, and on it, when started, a
// NetworkManager stand-in with a table of profiles. Make it before anything uses the system bus:
// the bus connection is made once per process.
class NetworkManagerStandIn {
public:
    NetworkManagerStandIn();
    ~NetworkManagerStandIn();

    bool busRunning() const { return m_bus.state() == QProcess::Running; }
    // Starts the stand-in and waits until it owns NetworkManager's name.
    bool start();
    // Ends it and waits until its name is gone from the bus.
    bool stop();

    // The network as a whole: NM_STATE_* number, connectivity, whether networking is enabled.
    void setNetwork(unsigned state, unsigned connectivity, bool enabled);
    // A profile as stored; proxyMethod 1 takes the proxy from the network. Returns its object path.
    QString addProfile(const QString& id, const QString& uuid, const QString& type, int proxyMethod = 0);
    // An active connection of a type in a state (1 activating, 2 activated, 3 deactivating).
    void addActive(const QString& type, unsigned state, const QString& profilePath = QString());
    void clearActive();
    // How activating the profile with this uuid ends: "activate", "fail" or "refuse".
    void setOutcome(const QString& uuid, const QString& outcome);
    // Updates and deletes are refused, as for a user without the rights.
    void refuseChanges(bool refuse);
    // A stored profile's values, one "group.key signature [value]" line each.
    QStringList describe(const QString& profilePath);
    // The uuids of the profiles activated so far.
    QStringList activated();
    // How often the program called a method ("GetSettings", …) since the stand-in started.
    int calls(const QString& method);

private:
    QVariantList control(const QString& method, const QVariantList& arguments = {});

    QTemporaryDir m_dir;
    QProcess m_bus;
    QProcess m_service;
    QString m_address;
};

} // namespace duopane::test
