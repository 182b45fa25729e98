/*
 * Starts a private dbus-daemon, points DBUS_SYSTEM_BUS_ADDRESS at it, and later runs the
 * DUOPANE_FAKE_NETWORKMANAGER program on that bus. The constructor brings up the bus; start
 * launches the service with the bus address, then waits for its ready line and for the name to be
 * owned. Each helper sends one call to the service's control object over the system bus
 * connection, and stop and the destructor end the processes.
 */
#include "tests/support/NetworkManagerStandIn.h"

#include "tests/support/TestEnvironment.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QTest>

#include <gtest/gtest.h>

namespace duopane::test {
namespace {

const QString serviceName = QStringLiteral("org.freedesktop.NetworkManager");

// Asked through QDBusConnection::systemBus, which reaches the private bus once the address
// variable is set.
bool ownedOnBus()
{
    QDBusConnectionInterface* bus = QDBusConnection::systemBus().interface();
    return bus && bus->isServiceRegistered(serviceName).value();
}

QByteArray busConfig(const QString& folder)
{
    // A bus listening on a socket in the temporary folder, whose policy lets any client own any
    // name and send anywhere, so the service may take NetworkManager's name.
    return QStringLiteral(R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=%1</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)").arg(folder).toUtf8();
}

} // namespace

NetworkManagerStandIn::NetworkManagerStandIn()
{
    const QString config = m_dir.filePath(QStringLiteral("bus.conf"));
    if (!writeFile(config, busConfig(m_dir.path()))) {
        ADD_FAILURE() << "cannot write the bus configuration";
        return;
    }
    // --print-address=1 writes the bus address as one line on standard output; --nofork keeps the
    // daemon as the process QProcess watches.
    m_bus.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--nofork"), QStringLiteral("--print-address=1"),
                                                 QStringLiteral("--config-file=") + config});
    if (!m_bus.waitForStarted()) {
        ADD_FAILURE() << "dbus-daemon does not start (package dbus-daemon)";
        return;
    }
    // Waits with no timeout for a whole line, or until the daemon exits; a daemon that ended gives
    // an empty line and the failure below.
    while (!m_bus.canReadLine() && m_bus.state() == QProcess::Running)
        m_bus.waitForReadyRead(-1);
    m_address = QString::fromUtf8(m_bus.readLine()).trimmed();
    if (m_address.isEmpty()) {
        ADD_FAILURE() << "dbus-daemon gave no address: " << m_bus.readAllStandardError().toStdString();
        return;
    }
    // This only takes effect if it is set before the process first connects to the system bus.
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", m_address.toUtf8());
}

NetworkManagerStandIn::~NetworkManagerStandIn()
{
    // The service goes before its bus; both are killed, not asked to end.
    for (QProcess* process : {&m_service, &m_bus}) {
        if (process->state() != QProcess::NotRunning) {
            process->kill();
            process->waitForFinished(-1);
        }
    }
}

bool NetworkManagerStandIn::start()
{
    m_service.start(QStringLiteral(DUOPANE_FAKE_NETWORKMANAGER), {m_address});
    if (!m_service.waitForStarted())
        return false;
    while (!m_service.canReadLine() && m_service.state() == QProcess::Running)
        m_service.waitForReadyRead(-1);
    // The service prints ready only after it has registered; any other line, or an exit first,
    // fails here.
    if (m_service.readLine().trimmed() != "ready") {
        ADD_FAILURE() << "the NetworkManager stand-in did not start: " << m_service.readAllStandardError().toStdString();
        return false;
    }
    // QTest::qWaitFor processes events and polls until the name is seen here or its default
    // timeout passes.
    return QTest::qWaitFor(ownedOnBus);
}

bool NetworkManagerStandIn::stop()
{
    m_service.terminate();
    m_service.waitForFinished(-1);
    return QTest::qWaitFor([] { return !ownedOnBus(); });
}

QVariantList NetworkManagerStandIn::control(const QString& method, const QVariantList& arguments)
{
    QDBusMessage call = QDBusMessage::createMethodCall(serviceName, QStringLiteral("/org/duopane/Control"),
                                                       QStringLiteral("org.duopane.Control"), method);
    call.setArguments(arguments);
    const QDBusMessage reply = QDBusConnection::systemBus().call(call);
    // A failed call is recorded as a test failure but still returns the error reply's arguments,
    // so callers' value(0) falls back to defaults.
    EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << method.toStdString() << ": " << reply.errorMessage().toStdString();
    return reply.arguments();
}

void NetworkManagerStandIn::setNetwork(unsigned state, unsigned connectivity, bool enabled)
{
    control(QStringLiteral("SetNetwork"), {state, connectivity, enabled});
}

QString NetworkManagerStandIn::addProfile(const QString& id, const QString& uuid, const QString& type, int proxyMethod)
{
    return control(QStringLiteral("AddProfile"), {id, uuid, type, proxyMethod}).value(0).value<QDBusObjectPath>().path();
}

void NetworkManagerStandIn::addActive(const QString& type, unsigned state, const QString& profilePath)
{
    control(QStringLiteral("AddActive"), {type, state, profilePath});
}

void NetworkManagerStandIn::clearActive()
{
    control(QStringLiteral("ClearActive"));
}

void NetworkManagerStandIn::setOutcome(const QString& uuid, const QString& outcome)
{
    control(QStringLiteral("SetOutcome"), {uuid, outcome});
}

void NetworkManagerStandIn::refuseChanges(bool refuse)
{
    control(QStringLiteral("RefuseChanges"), {refuse});
}

QStringList NetworkManagerStandIn::describe(const QString& profilePath)
{
    QStringList lines = control(QStringLiteral("Describe"), {QVariant::fromValue(QDBusObjectPath(profilePath))}).value(0).toStringList();
    // Sorted so tests can compare the lines in a fixed order.
    lines.sort();
    return lines;
}

QStringList NetworkManagerStandIn::activated()
{
    return control(QStringLiteral("Activated")).value(0).toStringList();
}

int NetworkManagerStandIn::calls(const QString& method)
{
    return control(QStringLiteral("Calls"), {method}).value(0).toInt();
}

} // namespace duopane::test
