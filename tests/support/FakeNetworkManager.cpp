// A NetworkManager stand-in for tests: owns org.freedesktop.NetworkManager on the bus named on its
// command line and answers the calls Duopane makes, over a table of connection profiles and
// active connections. A control object (/org/duopane/Control) lets the test change the network and
// tells how often each method was called.
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QHash>
#include <QMap>
#include <QTimer>

#include <cstdio>

using NmSettings = QMap<QString, QVariantMap>;

namespace {

// Profiles live under Settings/ and active connections under ActiveConnection/, both numbered from
// the shared counter m_next.
const QString root = QStringLiteral("/org/freedesktop/NetworkManager");
const QString settingsPath = root + QStringLiteral("/Settings");
const QString activePrefix = root + QStringLiteral("/ActiveConnection/");
const QString profilePrefix = settingsPath + u'/';
const QString managerInterface = QStringLiteral("org.freedesktop.NetworkManager");
const QString activeInterface = QStringLiteral("org.freedesktop.NetworkManager.Connection.Active");

// An active connection: its type, its state as AddActive gave it (or 1, then 2 once an activation
// succeeds), and the profile path it came from, empty when none.
struct Active {
    QString type;
    unsigned state = 1;
    QString profile;
};

// One object serves every path under NetworkManager's root and the control path; introspection
// returns nothing.
class FakeNetworkManager : public QDBusVirtualObject {
public:
    explicit FakeNetworkManager(QDBusConnection bus) : m_bus(bus) {}

    QString introspect(const QString&) const override { return {}; }

    // Routes by path and member. Control calls come first so they are never counted; every other
    // call is counted by member name alone before dispatch, so Get, GetAll and calls on all
    // profiles add to shared counts.
    bool handleMessage(const QDBusMessage& m, const QDBusConnection&) override
    {
        const QString path = m.path(), member = m.member();
        if (path == u"/org/duopane/Control")
            return control(m);
        ++m_calls[member];
        // Properties calls are handled before any path check, for the manager root and active
        // connections alike.
        if (m.interface() == u"org.freedesktop.DBus.Properties")
            return properties(m);
        if (path == root && member == u"ActivateConnection")
            return activate(m);
        if (path == settingsPath && member == u"ListConnections") {
            QList<QDBusObjectPath> list;
            for (const QString& p : m_profiles.keys())
                list.append(QDBusObjectPath(p));
            return reply(m, {QVariant::fromValue(list)});
        }
        if (path == settingsPath && member == u"AddConnection")
            return reply(m, {QVariant::fromValue(QDBusObjectPath(add(qdbus_cast<NmSettings>(m.arguments().value(0)))))});
        // Any remaining call on a stored profile's path goes to profile(); other paths get
        // UnknownMethod.
        if (m_profiles.contains(path))
            return profile(m);
        return error(m, QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"), QStringLiteral("no such method"));
    }

private:
    bool reply(const QDBusMessage& m, const QVariantList& values)
    {
        m_bus.send(m.createReply(values));
        return true;
    }
    bool error(const QDBusMessage& m, const QString& name, const QString& text)
    {
        m_bus.send(m.createErrorReply(name, text));
        return true;
    }

    // The number comes from m_next, which addActive also advances, so a profile and an active
    // connection never share a number.
    QString add(const NmSettings& settings)
    {
        const QString path = profilePrefix + QString::number(++m_next);
        m_profiles.insert(path, settings);
        return path;
    }

    // Each value() step falls back to an empty value, so an unknown path or a profile without
    // connection.uuid gives an empty string.
    QString uuidOf(const QString& path) const
    {
        return m_profiles.value(path).value(QStringLiteral("connection")).value(QStringLiteral("uuid")).toString();
    }

    bool profile(const QDBusMessage& m)
    {
        const QString member = m.member();
        if (member == u"GetSettings")
            return reply(m, {QVariant::fromValue(m_profiles.value(m.path()))});
        // Update replaces the whole stored settings with the ones sent, unless RefuseChanges is
        // on.
        if (member == u"Update") {
            if (m_refuseChanges)
                return error(m, QStringLiteral("org.freedesktop.NetworkManager.Settings.Connection.PermissionDenied"), QStringLiteral("not allowed"));
            m_profiles[m.path()] = qdbus_cast<NmSettings>(m.arguments().value(0));
            return reply(m, {});
        }
        if (member == u"Delete") {
            if (m_refuseChanges)
                return error(m, QStringLiteral("org.freedesktop.NetworkManager.Settings.Connection.PermissionDenied"), QStringLiteral("not allowed"));
            m_profiles.remove(m.path());
            return reply(m, {});
        }
        return error(m, QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"), member);
    }

    // ActiveConnections lists every entry of m_active, whatever its state.
    QVariantMap managerProperties() const
    {
        QList<QDBusObjectPath> active;
        for (const QString& p : m_active.keys())
            active.append(QDBusObjectPath(p));
        return {{QStringLiteral("State"), m_state}, {QStringLiteral("Connectivity"), m_connectivity},
                {QStringLiteral("NetworkingEnabled"), m_enabled}, {QStringLiteral("ActiveConnections"), QVariant::fromValue(active)},
                {QStringLiteral("Version"), QStringLiteral("1.42.4")}};
    }

    QVariantMap activeProperties(const Active& a) const
    {
        // A connection with no profile reports the root path "/" and an empty Uuid.
        return {{QStringLiteral("Type"), a.type}, {QStringLiteral("State"), a.state},
                {QStringLiteral("Connection"), QVariant::fromValue(QDBusObjectPath(a.profile.isEmpty() ? QStringLiteral("/") : a.profile))},
                {QStringLiteral("Uuid"), uuidOf(a.profile)}};
    }

    bool properties(const QDBusMessage& m)
    {
        // The first argument is the interface for Get and GetAll; Get's second is the property
        // name, looked up in the same map GetAll returns.
        const QString interface = m.arguments().value(0).toString();
        QVariantMap all;
        if (m.path() == root && interface == managerInterface)
            all = managerProperties();
        else if (m_active.contains(m.path()) && interface == activeInterface)
            all = activeProperties(m_active.value(m.path()));
        else
            return error(m, QStringLiteral("org.freedesktop.DBus.Error.UnknownObject"), m.path());
        if (m.member() == u"GetAll")
            return reply(m, {QVariant::fromValue(all)});
        // Get wraps the single value in a variant, as the Properties interface returns it.
        return reply(m, {QVariant::fromValue(QDBusVariant(all.value(m.arguments().value(1).toString())))});
    }

    QString addActive(const Active& a)
    {
        const QString path = activePrefix + QString::number(++m_next);
        m_active.insert(path, a);
        return path;
    }

    // Outcomes by profile uuid: "activate" (the default), "fail" (starts, then goes down), "refuse".
    bool activate(const QDBusMessage& m)
    {
        // Only the first argument, the profile path, is read; any further arguments are not looked
        // at.
        const QString profile = m.arguments().value(0).value<QDBusObjectPath>().path();
        if (!m_profiles.contains(profile))
            return error(m, QStringLiteral("org.freedesktop.NetworkManager.UnknownConnection"), QStringLiteral("Connection not found"));
        // Outcomes are looked up by the profile's uuid as set through SetOutcome; refuse answers
        // with an error and records nothing.
        const QString outcome = m_outcomes.value(uuidOf(profile), QStringLiteral("activate"));
        if (outcome == u"refuse")
            return error(m, QStringLiteral("org.freedesktop.NetworkManager.UnknownDevice"), QStringLiteral("No suitable device found for this connection."));
        const QString type = m_profiles.value(profile).value(QStringLiteral("connection")).value(QStringLiteral("type")).toString();
        // The new active connection starts in state 1 and is visible to property calls at once.
        const QString path = addActive({type, 1, profile});
        // The outcome arrives after the reply, as NetworkManager's does.
        QTimer::singleShot(0, [this, path, outcome] {
            // A failed connection is removed from m_active, so it drops out of ActiveConnections
            // and its path then gets UnknownObject.
            if (outcome == u"fail") {
                m_active.remove(path);
                return;
            }
            // On success the connection and the whole network change state together.
            m_active[path].state = 2;
            m_state = 70;
            m_connectivity = 4;
        });
        // Recorded for both activate and fail, since either one was accepted.
        m_activated.append(uuidOf(profile));
        return reply(m, {QVariant::fromValue(QDBusObjectPath(path))});
    }

    bool control(const QDBusMessage& m)
    {
        const QString member = m.member();
        const QVariantList a = m.arguments();
        // SetNetwork takes state, connectivity and the enabled flag, in that order.
        if (member == u"SetNetwork") {
            m_state = a.value(0).toUInt();
            m_connectivity = a.value(1).toUInt();
            m_enabled = a.value(2).toBool();
            return reply(m, {});
        }
        // AddActive takes type, state and profile path and returns the new active path; the
        // profile path is not checked against stored profiles.
        if (member == u"AddActive")
            return reply(m, {QVariant::fromValue(QDBusObjectPath(addActive({a.value(0).toString(), a.value(1).toUInt(), a.value(2).toString()})))});
        if (member == u"ClearActive") {
            m_active.clear();
            return reply(m, {});
        }
        if (member == u"AddProfile") {
            // Stored profiles carry nested values, as real ones do (addresses, DNS servers).
            const QList<QVariantMap> addresses = {{{QStringLiteral("address"), QStringLiteral("192.0.2.7")},
                                                   {QStringLiteral("prefix"), 24u}}};
            // AddProfile takes id, uuid, type and proxy method: ("Home", "u1", "ethernet", 1)
            // stores connection.id Home, connection.uuid u1, connection.type ethernet and
            // proxy.method 1, plus the fixed ipv4 group.
            const NmSettings s{{QStringLiteral("connection"),
                                {{QStringLiteral("id"), a.value(0).toString()}, {QStringLiteral("uuid"), a.value(1).toString()},
                                 {QStringLiteral("type"), a.value(2).toString()}}},
                               {QStringLiteral("proxy"), {{QStringLiteral("method"), a.value(3).toInt()}}},
                               {QStringLiteral("ipv4"), {{QStringLiteral("method"), QStringLiteral("manual")},
                                                         {QStringLiteral("dns"), QVariant::fromValue(QList<uint>{16843009u, 134744072u})},
                                                         {QStringLiteral("address-data"), QVariant::fromValue(addresses)}}}};
            return reply(m, {QVariant::fromValue(QDBusObjectPath(add(s)))});
        }
        // Describe reads a stored profile by path; an unknown path gives an empty list.
        if (member == u"Describe")
            return reply(m, {describe(m_profiles.value(a.value(0).value<QDBusObjectPath>().path()))});
        if (member == u"SetOutcome") {
            m_outcomes.insert(a.value(0).toString(), a.value(1).toString());
            return reply(m, {});
        }
        if (member == u"RefuseChanges") {
            m_refuseChanges = a.value(0).toBool();
            return reply(m, {});
        }
        if (member == u"Activated")
            return reply(m, {m_activated});
        // A method never called counts 0.
        if (member == u"Calls")
            return reply(m, {m_calls.value(a.value(0).toString())});
        return error(m, QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"), member);
    }

    // Every stored value as "group.key signature", with the value when it is a plain one.
    static QStringList describe(const NmSettings& settings)
    {
        QStringList lines;
        // QMap iterates in key order, so groups and their keys come out sorted.
        for (auto group = settings.begin(); group != settings.end(); ++group) {
            for (auto value = group->begin(); value != group->end(); ++value) {
                lines.append(group.key() + u'.' + value.key() + u' ' + QString::fromUtf8(describeValue(value.value())));
            }
        }
        return lines;
    }
    static QByteArray describeValue(const QVariant& v)
    {
        // Nested values that arrived over the bus can still be unread QDBusArgument; for those
        // only their signature is given.
        if (v.metaType() == QMetaType::fromType<QDBusArgument>())
            return v.value<QDBusArgument>().currentSignature().toLatin1();
        const char* signature = QDBusMetaType::typeToSignature(v.metaType());
        const QString plain = v.toString();
        // Otherwise comes the type's signature, or "?" when it has none, then the text form when
        // toString gives any; an int 1 gives "i 1".
        return QByteArray(signature ? signature : "?") + (plain.isEmpty() ? QByteArray() : ' ' + plain.toUtf8());
    }

    QDBusConnection m_bus;
    // Stored profiles by object path.
    QMap<QString, NmSettings> m_profiles;
    QMap<QString, Active> m_active;
    // Outcome words by profile uuid.
    QMap<QString, QString> m_outcomes;
    QStringList m_activated;
    QHash<QString, int> m_calls;   // by method name
    // Manager State and Connectivity, as last set by SetNetwork or by a successful activation.
    unsigned m_state = 20;
    unsigned m_connectivity = 1;
    bool m_enabled = true;
    bool m_refuseChanges = false;
    // Shared numbering for profile and active paths; it starts at 0, so the first path ends in 1.
    int m_next = 0;
};

} // namespace

// Takes the bus address as its only argument; prints "ready" on stdout once it serves, exits 2
// without an address and 1 when it cannot serve.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Registered so these map and list types can be sent in replies and read from calls.
    qDBusRegisterMetaType<NmSettings>();
    qDBusRegisterMetaType<QList<QVariantMap>>();
    if (argc < 2) {
        std::fputs("usage: fake-networkmanager BUS-ADDRESS\n", stderr);
        return 2;
    }
    QDBusConnection bus = QDBusConnection::connectToBus(QString::fromLocal8Bit(argv[1]), QStringLiteral("nm"));
    FakeNetworkManager service(bus);
    // SubPath makes the root object answer every path below it, profiles and active connections
    // included; the name is requested last, after the objects exist.
    if (!bus.isConnected() || !bus.registerVirtualObject(root, &service, QDBusConnection::SubPath)
        || !bus.registerVirtualObject(QStringLiteral("/org/duopane/Control"), &service)
        || !bus.registerService(managerInterface)) {
        std::fprintf(stderr, "fake-networkmanager: cannot serve on %s\n", argv[1]);
        return 1;
    }
    // When stdout is not a terminal it is fully buffered, so without the flush the line could stay
    // in the buffer while the event loop runs.
    std::puts("ready");
    std::fflush(stdout);
    return app.exec();
}
