/*
 * Tests the single-instance handoff. The first cInstanceHandoff whose HandOver returns false
 * serves on its channel, and each later start sends its addresses to it and gets true once they
 * are taken. Requests that arrive before SetReceiver wait behind the serving start's own addresses
 * and reach the receiver, in order, when it is set. A receiver that returns false makes the later
 * start go on alone with Serving() None. The shared suite runs once over the session bus and once
 * over the socket, and two socket-only tests cover leftover files and malformed requests.
 */
#include "app/launch/cHandoffSocket.h"
#include "app/launch/cInstanceHandoff.h"
#include "app/launch/cInstanceLock.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WaitUntil.h"

#include <QDBusConnection>
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>

#include <gtest/gtest.h>

#include <future>

using duopane::test::TempFolder;
using duopane::test::waitUntil;
using Channel = cInstanceHandoff::Channel;

// Lets gtest print a Channel by name in failure messages instead of as raw bytes.
void PrintTo(Channel channel, std::ostream* out)
{
    *out << (channel == Channel::Bus ? "session bus" : channel == Channel::Socket ? "socket" : "none");
}

namespace {

// A session bus of the test's own.
class PrivateSessionBus {
public:
    PrivateSessionBus()
    {
        // Runs the daemon in the foreground and has it print its bus address on standard output,
        // which the constructor reads below.
        m_daemon.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        // If the daemon cannot start, m_address stays empty, running() reports false and the
        // session-bus tests fail in SetUp.
        if (!m_daemon.waitForStarted())
            return;
        // Waits in one-second rounds until a whole line is readable, or stops if the daemon exits
        // first, which again leaves the address empty.
        while (!m_daemon.canReadLine() && m_daemon.state() == QProcess::Running)
            m_daemon.waitForReadyRead(1000);
        m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    }
    ~PrivateSessionBus()
    {
        // Each named connection is dropped before the daemon is killed, so none of them outlives
        // the bus it points at.
        for (const QString& name : std::as_const(m_names))
            QDBusConnection::disconnectFromBus(name);
        m_daemon.kill();
        m_daemon.waitForFinished();
    }
    QDBusConnection connect(const QString& name)
    {
        // Remembers the name so the destructor can disconnect it; start() gives each connection a
        // new name (start1, start2, ...).
        m_names.append(name);
        return QDBusConnection::connectToBus(m_address, name);
    }
    bool running() const { return !m_address.isEmpty(); }

private:
    QProcess m_daemon;
    QString m_address;
    QStringList m_names;
};

// What the program's main window was asked to open, request by request.
struct Opened {
    QList<QStringList> requests;
    // True by default. Setting it to false makes the receiver refuse requests, as a program whose
    // main window is already gone would.
    bool windowThere = true;
    std::function<bool(const QStringList&)> receiver()
    {
        // Captures this, so the Opened object must outlive the handoff that holds the receiver.
        // Each request is recorded before the answer is returned.
        return [this](const QStringList& addresses) {
            requests.append(addresses);
            return windowThere;
        };
    }
};

// A start while the program runs, in a thread of its own: the running program answers on this
// thread's event loop, as a second process would be answered.
template <class Start>
auto laterStart(Start start)
{
    // HandOver blocks until the serving start answers, and that answer comes from this thread's
    // event loop. waitUntil keeps the loop turning while the other thread waits; a direct call
    // here would never be answered.
    auto result = std::async(std::launch::async, start);
    EXPECT_TRUE(waitUntil([&] { return result.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    return result.get();
}

class InstanceHandoff : public testing::TestWithParam<Channel> {
protected:
    void SetUp() override
    {
        // Only the session-bus run needs the daemon; the socket run goes on without one.
        if (GetParam() == Channel::Bus) {
            ASSERT_TRUE(m_bus.running()) << "dbus-daemon does not start (package dbus-daemon)";
        }
    }
    // Each start has a connection of its own to the bus, or none when the test runs without a bus.
    std::unique_ptr<cInstanceHandoff> start()
    {
        // For the socket run, QDBusConnection(name) names a connection that was never opened, so
        // the handoff has no bus to use.
        const QString name = QStringLiteral("start%1").arg(++m_starts);
        QDBusConnection bus = GetParam() == Channel::Bus ? m_bus.connect(name) : QDBusConnection(name);
        // Every start shares the same runtime folder, which holds the lock and the socket file.
        return std::make_unique<cInstanceHandoff>(bus, m_runtime.path());
    }

    PrivateSessionBus m_bus;
    TempFolder m_runtime;
    int m_starts = 0;
};

} // namespace

TEST_P(InstanceHandoff, LaterStartsHandTheirAddressesToTheRunningProgram)
{
    auto first = start();
    // Nothing is serving yet, so this start serves, and its own address waits for a receiver.
    ASSERT_FALSE(first->HandOver({"/home/u/own folder"}));
    EXPECT_EQ(first->Serving(), GetParam());

    // Before the program can open anything, a request waits behind the program's own addresses.
    const QStringList handed{"/tmp/a b.zip", "/tmp/f\u00fcr", "ftp://anonymous@127.0.0.1:2121/pub/", "https://example.org/?q=1"};
    auto second = start();
    // Returns true even though no receiver is set yet; the request is held until one is.
    EXPECT_TRUE(laterStart([&] { return second->HandOver(handed); }));
    Opened opened;
    // Setting the receiver delivers what was waiting: the serving start's own address first, then
    // the handed list.
    first->SetReceiver(opened.receiver());
    ASSERT_EQ(opened.requests.size(), 2);
    EXPECT_EQ(opened.requests.at(0), QStringList({"/home/u/own folder"}));
    EXPECT_EQ(opened.requests.at(1), handed);

    // A start without arguments only brings the program to the front.
    auto third = start();
    // An empty list still reaches the receiver, as an empty request.
    EXPECT_TRUE(laterStart([&] { return third->HandOver({}); }));
    ASSERT_EQ(opened.requests.size(), 3);
    EXPECT_TRUE(opened.requests.at(2).isEmpty());
}

TEST_P(InstanceHandoff, AProgramOnItsWayOutLetsTheLaterStartRunAlone)
{
    auto first = start();
    ASSERT_FALSE(first->HandOver({}));
    Opened closing;
    closing.windowThere = false;
    first->SetReceiver(closing.receiver());

    auto second = start();
    // The refusal makes HandOver return false, and this start does not take over serving.
    EXPECT_FALSE(laterStart([&] { return second->HandOver({"/tmp/x"}); }));
    EXPECT_EQ(second->Serving(), Channel::None);
    // It opens its own addresses itself.
    Opened alone;
    second->SetReceiver(alone.receiver());
    // Its own addresses are kept and delivered when it sets its receiver.
    EXPECT_EQ(alone.requests, QList<QStringList>({{"/tmp/x"}}));
}

TEST_P(InstanceHandoff, WhenTheProgramEndsTheNextStartServes)
{
    auto first = start();
    ASSERT_FALSE(first->HandOver({}));
    // Destroying the serving start gives up its hold, so the next start finds nothing running.
    first.reset();
    auto next = start();
    EXPECT_FALSE(next->HandOver({"/tmp/x"}));
    EXPECT_EQ(next->Serving(), GetParam());
}

// These names appear in the generated test names.
INSTANTIATE_TEST_SUITE_P(Channels, InstanceHandoff, testing::Values(Channel::Bus, Channel::Socket),
                         [](const auto& info) { return info.param == Channel::Bus ? "SessionBus" : "Socket"; });

TEST(InstanceHandoffSocket, WhatAKilledProgramLeftBehindIsTakenOver)
{
    TempFolder runtime;
    // Another program holds the lock and is killed: the lock file and its socket file stay behind.
    QProcess holder;
    // The child takes an exclusive flock on duopane.lock and prints "held" only once it has it.
    holder.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"), QStringLiteral("import fcntl, sys, time\n"
                                                       "lock = open(sys.argv[1], 'w')\n"
                                                       "fcntl.flock(lock, fcntl.LOCK_EX)\n"
                                                       "print('held', flush=True)\n"
                                                       "time.sleep(600)\n"),
                  runtime.filePath("duopane.lock")});
    ASSERT_TRUE(holder.waitForStarted());
    // Waits for that line, so the lock is surely taken before it is checked.
    ASSERT_TRUE(waitUntil([&] { return holder.canReadLine(); }));
    // An empty file at the socket path, as a killed program would leave behind.
    QFile stale(runtime.filePath("duopane.socket"));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();
    // While the other process holds the lock, this process cannot take it.
    EXPECT_FALSE(cInstanceLock(runtime.filePath("duopane.lock")).Held());
    holder.kill();
    ASSERT_TRUE(holder.waitForFinished());

    // With no bus connection, the start takes the freed lock, serves on the socket despite the
    // leftover file, and a Send to that path then succeeds.
    cInstanceHandoff start(QDBusConnection(QStringLiteral("none")), runtime.path());
    EXPECT_FALSE(start.HandOver({}));
    EXPECT_EQ(start.Serving(), Channel::Socket);
    EXPECT_TRUE(laterStart([&] { return cHandoffSocket::Send(runtime.filePath("duopane.socket"), {}, 10000); }));
}

TEST(InstanceHandoffSocket, RequestsThatAreNotOursAreDroppedAndServingGoesOn)
{
    TempFolder runtime;
    cInstanceHandoff first(QDBusConnection(QStringLiteral("none")), runtime.path());
    ASSERT_FALSE(first.HandOver({}));
    Opened opened;
    first.SetReceiver(opened.receiver());
    const QString path = runtime.filePath("duopane.socket");

    // Covers text that is not JSON, a JSON object, an array of numbers, and a request 10 bytes
    // over MaxRequest.
    const QByteArray junk[] = {"not json\n", "{\"a\": 1}\n", "[1, 2]\n", QByteArray(cHandoffSocket::MaxRequest + 10, '[')};
    for (const QByteArray& request : junk) {
        QLocalSocket socket;
        socket.connectToServer(path);
        ASSERT_TRUE(socket.waitForConnected(5000));
        socket.write(request);
        // The server closes each bad connection without replying; a connection that stays open for
        // 20 s fails the test.
        EXPECT_TRUE(waitUntil([&] { return socket.state() == QLocalSocket::UnconnectedState; }, 20000))
            << request.left(20).constData();
        EXPECT_TRUE(socket.readAll().isEmpty());
    }
    EXPECT_TRUE(opened.requests.isEmpty());
    // The serving start still works after the junk, and the file URL arrives as a local path.
    EXPECT_TRUE(laterStart([&] { return cHandoffSocket::Send(path, {"file:///tmp/x"}, 10000); }));
    EXPECT_EQ(opened.requests, QList<QStringList>({{"/tmp/x"}}));
}
