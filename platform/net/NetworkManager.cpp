#include "platform/net/NetworkManager.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDeadlineTimer>
#include <QHash>
#include <QMutex>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <QUuid>

#include <algorithm>
#include <optional>

using NmSettings = QMap<QString, QVariantMap>;

namespace platform::net {
namespace {

constexpr int callTimeoutMs = 10000;
// The status is read on the user-interface thread whenever the Internet menu opens, a toolbar button
// is pressed or the mail timer ticks. A NetworkManager slow to answer (after a resume or a restart)
// must not hold the window for long; the next reading asks again.
constexpr int statusTimeoutMs = 1000;
// NetworkManager gives up on an activation by itself well before this; it only guards against a
// daemon that stops answering.
constexpr int activationLimitMs = 180000;

const QString managerPath = QStringLiteral("/org/freedesktop/NetworkManager");
const QString managerInterface = QStringLiteral("org.freedesktop.NetworkManager");
const QString settingsPath = QStringLiteral("/org/freedesktop/NetworkManager/Settings");
const QString settingsInterface = QStringLiteral("org.freedesktop.NetworkManager.Settings");
const QString profileInterface = QStringLiteral("org.freedesktop.NetworkManager.Settings.Connection");
const QString activeInterface = QStringLiteral("org.freedesktop.NetworkManager.Connection.Active");
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

QDBusConnection bus()
{
    static const bool registered = [] {
        qDBusRegisterMetaType<NmSettings>();
        return true;
    }();
    Q_UNUSED(registered)
    return QDBusConnection::systemBus();
}

QDBusMessage call(const QString& path, const QString& interface, const QString& method, const QVariantList& arguments = {},
                  int timeoutMs = callTimeoutMs)
{
    QDBusMessage message = QDBusMessage::createMethodCall(QString::fromLatin1(NetworkManagerService), path, interface, method);
    message.setArguments(arguments);
    return bus().call(message, QDBus::Block, timeoutMs);
}

bool failed(const QDBusMessage& reply)
{
    return reply.type() != QDBusMessage::ReplyMessage;
}

NmResult outcome(const QDBusMessage& reply)
{
    if (failed(reply))
        return {false, reply.errorMessage().isEmpty() ? reply.errorName() : reply.errorMessage(), {}};
    QString made;
    if (!reply.arguments().isEmpty())
        made = reply.arguments().constFirst().value<QDBusObjectPath>().path();
    return {true, {}, made};
}

QVariantMap properties(const QString& path, const QString& interface)
{
    const QDBusMessage reply = call(path, propertiesInterface, QStringLiteral("GetAll"), {interface}, statusTimeoutMs);
    if (failed(reply) || reply.arguments().isEmpty())
        return {};
    return qdbus_cast<QVariantMap>(reply.arguments().constFirst());
}

NmSettings settingsOf(const QString& path, int timeoutMs = callTimeoutMs)
{
    const QDBusMessage reply = call(path, profileInterface, QStringLiteral("GetSettings"), {}, timeoutMs);
    if (failed(reply) || reply.arguments().isEmpty())
        return {};
    return qdbus_cast<NmSettings>(reply.arguments().constFirst());
}

QList<QDBusObjectPath> paths(const QVariant& value)
{
    return qdbus_cast<QList<QDBusObjectPath>>(value);
}

QList<ActiveConnection> activeConnections(const QVariantMap& manager, bool* proxy)
{
    QList<ActiveConnection> active;
    for (const QDBusObjectPath& path : paths(manager.value(QStringLiteral("ActiveConnections")))) {
        const QVariantMap p = properties(path.path(), activeInterface);
        if (p.isEmpty())
            continue; // gone while we looked
        ActiveConnection connection{p.value(QStringLiteral("Type")).toString(), p.value(QStringLiteral("State")).toUInt(),
                                    p.value(QStringLiteral("Connection")).value<QDBusObjectPath>().path()};
        const QVariantMap proxySetting = settingsOf(connection.profilePath, statusTimeoutMs).value(QStringLiteral("proxy"));
        if (proxySetting.value(QStringLiteral("method")).toInt() == 1)
            *proxy = true;
        active.append(connection);
    }
    return active;
}

// The unique bus name of the NetworkManager that runs, empty when none does. A new name is a
// restarted daemon, whose object paths may stand for other profiles.
QString owner()
{
    const QDBusConnection connection = bus();
    if (!connection.isConnected())
        return {};
    const QString busService = QStringLiteral("org.freedesktop.DBus");
    QDBusMessage message = QDBusMessage::createMethodCall(busService, QStringLiteral("/org/freedesktop/DBus"), busService,
                                                          QStringLiteral("GetNameOwner"));
    message.setArguments({QString::fromLatin1(NetworkManagerService)});
    const QDBusMessage reply = connection.call(message, QDBus::Block, statusTimeoutMs);
    return failed(reply) ? QString() : reply.arguments().value(0).toString();
}

// The stored profiles besides loopback. Counting them is part of every status reading, and a laptop
// remembers dozens of networks: each profile's settings are read once, when its path first shows
// in the list (a profile's type does not change), and again only after NetworkManager restarted.
int countProfiles(const QString& daemon)
{
    static QMutex lock;
    static QString countedFor;
    static QHash<QString, bool> counts;   // object path → not the loopback profile
    const QMutexLocker locked(&lock);
    if (daemon != countedFor) {
        counts.clear();
        countedFor = daemon;
    }
    const QDBusMessage reply = call(settingsPath, settingsInterface, QStringLiteral("ListConnections"), {}, statusTimeoutMs);
    if (failed(reply) || reply.arguments().isEmpty())
        return 0;
    QHash<QString, bool> listed;
    for (const QDBusObjectPath& path : paths(reply.arguments().constFirst())) {
        if (const auto known = counts.constFind(path.path()); known != counts.cend()) {
            listed.insert(known.key(), known.value());
            continue;
        }
        // A profile that does not answer is left out this time and asked for again next time.
        const QVariantMap connection = settingsOf(path.path(), statusTimeoutMs).value(QStringLiteral("connection"));
        if (!connection.isEmpty())
            listed.insert(path.path(), connection.value(QStringLiteral("type")).toString() != u"loopback");
    }
    counts = listed;
    return int(std::count(counts.cbegin(), counts.cend(), true));
}

NmSettings newProfileSettings(const QString& name, ProfileKind kind)
{
    NmSettings s;
    QVariantMap connection{{QStringLiteral("id"), name},
                           {QStringLiteral("uuid"), QUuid::createUuid().toString(QUuid::WithoutBraces)},
                           {QStringLiteral("autoconnect"), false}};
    switch (kind) {
    case ProfileKind::Wired:
        connection.insert(QStringLiteral("type"), QStringLiteral("802-3-ethernet"));
        s.insert(QStringLiteral("802-3-ethernet"), {});
        break;
    case ProfileKind::WiFi:
        // The network's name is the profile's name until the user edits it.
        connection.insert(QStringLiteral("type"), QStringLiteral("802-11-wireless"));
        s.insert(QStringLiteral("802-11-wireless"), {{QStringLiteral("ssid"), name.toUtf8()},
                                                     {QStringLiteral("mode"), QStringLiteral("infrastructure")}});
        break;
    case ProfileKind::MobileBroadband:
        connection.insert(QStringLiteral("type"), QStringLiteral("gsm"));
        s.insert(QStringLiteral("gsm"), {{QStringLiteral("auto-config"), true}});
        break;
    }
    s.insert(QStringLiteral("connection"), connection);
    s.insert(QStringLiteral("ipv4"), {{QStringLiteral("method"), QStringLiteral("auto")}});
    s.insert(QStringLiteral("ipv6"), {{QStringLiteral("method"), QStringLiteral("auto")}});
    return s;
}

} // namespace

bool IsRunning()
{
    return !owner().isEmpty();
}

NetworkSnapshot ReadSnapshot()
{
    NetworkSnapshot snapshot;
    const QString daemon = owner();
    if (daemon.isEmpty())
        return snapshot;
    const QVariantMap manager = properties(managerPath, managerInterface);
    if (manager.isEmpty())
        return snapshot;
    snapshot.running = true;
    snapshot.state = manager.value(QStringLiteral("State")).toUInt();
    snapshot.connectivity = manager.value(QStringLiteral("Connectivity")).toUInt();
    snapshot.networkingEnabled = manager.value(QStringLiteral("NetworkingEnabled"), true).toBool();
    snapshot.active = activeConnections(manager, &snapshot.activeProxy);
    snapshot.profileCount = countProfiles(daemon);
    return snapshot;
}

QList<ConnectionProfile> ListProfiles()
{
    QList<ConnectionProfile> profiles;
    if (!IsRunning())
        return profiles;
    const QDBusMessage reply = call(settingsPath, settingsInterface, QStringLiteral("ListConnections"));
    if (failed(reply) || reply.arguments().isEmpty())
        return profiles;
    for (const QDBusObjectPath& path : paths(reply.arguments().constFirst())) {
        const QVariantMap connection = settingsOf(path.path()).value(QStringLiteral("connection"));
        const QString type = connection.value(QStringLiteral("type")).toString();
        if (connection.isEmpty() || type == u"loopback")
            continue;
        profiles.append({path.path(), connection.value(QStringLiteral("id")).toString(),
                         connection.value(QStringLiteral("uuid")).toString(), type});
    }
    return profiles;
}

bool IsValidProfileName(const QString& name, const QStringList& taken)
{
    constexpr int longestName = 256;
    if (name.trimmed().isEmpty() || name.startsWith(u'.') || name.size() > longestName)
        return false;
    for (const QChar c : name) {
        if (c.category() == QChar::Other_Control)
            return false;
    }
    return !taken.contains(name, Qt::CaseInsensitive);
}

NmResult AddProfile(const QString& name, ProfileKind kind)
{
    return outcome(call(settingsPath, settingsInterface, QStringLiteral("AddConnection"),
                        {QVariant::fromValue(newProfileSettings(name, kind))}));
}

NmResult RenameProfile(const QString& path, const QString& newName)
{
    NmSettings settings = settingsOf(path);
    if (settings.isEmpty())
        return {false, QStringLiteral("The connection profile is gone."), {}};
    // Secrets are not part of GetSettings; NetworkManager keeps the stored ones when an update
    // carries none.
    settings[QStringLiteral("connection")].insert(QStringLiteral("id"), newName);
    return outcome(call(path, profileInterface, QStringLiteral("Update"), {QVariant::fromValue(settings)}));
}

NmResult DeleteProfile(const QString& path)
{
    return outcome(call(path, profileInterface, QStringLiteral("Delete")));
}

namespace {

// How an activation stands: an outcome once it is up, has failed or took too long; nothing while
// NetworkManager is still at it.
std::optional<NmResult> activationOutcome(const QString& active, const QDeadlineTimer& limit)
{
    const QDBusMessage reply = call(active, propertiesInterface, QStringLiteral("Get"), {activeInterface, QStringLiteral("State")});
    // An active connection that failed is removed from the bus: that is a failure too.
    if (failed(reply) || reply.arguments().isEmpty())
        return NmResult{false, QStringLiteral("The connection was not established."), {}};
    const unsigned state = reply.arguments().constFirst().value<QDBusVariant>().variant().toUInt();
    if (state == ActiveActivated)
        return NmResult{true, {}, active};
    if (state >= ActiveDeactivated)
        return NmResult{false, QStringLiteral("The connection was not established."), {}};
    if (limit.hasExpired())
        return NmResult{false, QStringLiteral("NetworkManager did not finish the connection."), {}};
    return std::nullopt;
}

} // namespace

void ConnectProfile(const QString& path, QObject* receiver, std::function<void(const NmResult&)> done)
{
    const QDBusObjectPath none(QStringLiteral("/"));
    const NmResult started = outcome(call(managerPath, managerInterface, QStringLiteral("ActivateConnection"),
                                          {QVariant::fromValue(QDBusObjectPath(path)), QVariant::fromValue(none),
                                           QVariant::fromValue(none)}));
    auto* poll = new QTimer(receiver);
    poll->setInterval(100);
    QObject::connect(poll, &QTimer::timeout, receiver,
                     [poll, started, limit = QDeadlineTimer(activationLimitMs), done = std::move(done)] {
                         const std::optional<NmResult> outcome = started.ok ? activationOutcome(started.path, limit) : started;
                         if (!outcome)
                             return;
                         poll->stop();
                         poll->deleteLater();
                         done(*outcome);
                     });
    poll->start(started.ok ? 100 : 0);
}

QString ConnectionEditor()
{
    return QStandardPaths::findExecutable(QStringLiteral("nm-connection-editor"));
}

bool RunConnectionEditor(const QString& uuid)
{
    const QString editor = ConnectionEditor();
    if (editor.isEmpty())
        return false;
    // The editor is a window of its own; nothing here waits for it to close. The profiles it
    // changes reach the list through NetworkManager's own signals.
    return QProcess::startDetached(editor, {uuid.isEmpty() ? QStringLiteral("--create") : QStringLiteral("--edit=") + uuid});
}

} // namespace platform::net
