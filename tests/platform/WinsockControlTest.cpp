// The socket control over real loopback connections.
#include "platform/net/WinsockControl.h"
#include "platform/net/WinsockError.h"
#include "tests/support/WaitUntil.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTcpServer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>

using duopane::test::waitUntil;
using platform::WinsockControl;
namespace WinsockError = platform::WinsockError;

namespace {

// A listening control that accepts the first request on a second control, as servers do.
struct Pair {
    // Three separate controls: listener only receives connection requests and hands each id to
    // server, which becomes the accepted end; client is the connecting end.
    WinsockControl listener;
    WinsockControl server;
    WinsockControl client;

    Pair()
    {
        // Port 0 lets the system choose a free port; the tests read the chosen port back through
        // LocalPort().
        listener.Bind(0, QStringLiteral("127.0.0.1"));
        EXPECT_EQ(listener.Listen(), 0);
        // The pair is only formed by accepting inside the request handler. A result of 0 means
        // success here, as for every call in these tests.
        QObject::connect(&listener, &WinsockControl::OnConnectionRequest, &listener,
                         [this](qintptr id) { EXPECT_EQ(server.Accept(id), 0); });
    }

    bool connect()
    {
        // Connect returns 0 once the attempt has started; the connection itself completes later.
        if (client.Connect(QStringLiteral("127.0.0.1"), listener.LocalPort()) != 0)
            return false;
        // Both ends are polled, not only the client, so a test starts only after server has also
        // accepted and reports sckConnected.
        return waitUntil([this] {
            return client.State() == WinsockControl::sckConnected && server.State() == WinsockControl::sckConnected;
        });
    }
};

// The probe listens on a port the system chose and stops listening when it goes out of scope on
// return. This leaves a port with nobody listening, so a connect to it is refused.
quint16 unusedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

} // namespace

TEST(WinsockControl, ConnectsAcceptsAndReportsBothEnds)
{
    Pair pair;
    EXPECT_EQ(pair.listener.State(), WinsockControl::sckListening);
    EXPECT_NE(pair.listener.LocalPort(), 0);
    EXPECT_EQ(pair.listener.LocalIP(), "127.0.0.1");
    QSignalSpy connected(&pair.client, &WinsockControl::OnConnect);
    ASSERT_TRUE(pair.connect());
    EXPECT_EQ(connected.count(), 1);
    EXPECT_EQ(pair.client.RemoteHostIP(), "127.0.0.1");
    EXPECT_EQ(pair.client.RemotePort(), pair.listener.LocalPort());
    // Each end sees the other's address: the accepted end's remote port is the client's own local
    // port.
    EXPECT_EQ(pair.server.RemotePort(), pair.client.LocalPort());
    EXPECT_EQ(pair.server.LocalIP(), "127.0.0.1");
}

TEST(WinsockControl, DataArrivesAndCanBePeekedThenRead)
{
    Pair pair;
    ASSERT_TRUE(pair.connect());
    QSignalSpy arrived(&pair.server, &WinsockControl::OnDataArrival);
    // "220 hello\r\n" is 3 + 1 + 5 + 2 = 11 bytes, the count waited for below.
    EXPECT_EQ(pair.client.SendData("220 hello\r\n"), 0);
    ASSERT_TRUE(waitUntil([&] { return pair.server.BytesReceived() == 11; }));
    EXPECT_GE(arrived.count(), 1);
    // The first argument of the last OnDataArrival is 11 once all bytes are buffered.
    EXPECT_EQ(arrived.last().at(0).toLongLong(), 11);
    // PeekData leaves the bytes in place, so the count stays 11. GetData(4) then takes "220 " and
    // GetData() takes the remaining 7 bytes, which leaves 0.
    EXPECT_EQ(pair.server.PeekData(), "220 hello\r\n");
    EXPECT_EQ(pair.server.BytesReceived(), 11);
    EXPECT_EQ(pair.server.GetData(4), "220 ");
    EXPECT_EQ(pair.server.GetData(), "hello\r\n");
    EXPECT_EQ(pair.server.BytesReceived(), 0);
}

TEST(WinsockControl, BytesThatCameWhileTheHandlerLetEventsRunAreOfferedAgain)
{
    Pair pair;
    ASSERT_TRUE(pair.connect());
    QByteArray received;
    bool first = true;
    // The handler drains the buffer on every call. On the first call it makes more bytes arrive
    // while it is still running, so they can only be read if the control offers them again after
    // the handler returns.
    QObject::connect(&pair.server, &WinsockControl::OnDataArrival, &pair.server, [&] {
        received += pair.server.GetData();
        // std::exchange returns the old value and clears first, so only the first call sends the
        // second line.
        if (!std::exchange(first, false)) {
            return;
        }
        // The handler asks a question, say: events run, and the peer's next line comes meanwhile.
        pair.client.SendData("second\r\n");
        // "second\r\n" is 8 bytes. Waiting for exactly 8 shows that they came in after "first\r\n"
        // had already been taken out.
        waitUntil([&] { return pair.server.BytesReceived() == 8; });
    });
    pair.client.SendData("first\r\n");
    EXPECT_TRUE(waitUntil([&] { return received == "first\r\nsecond\r\n"; })) << received.constData();
}

TEST(WinsockControl, PeerCloseKeepsUnreadDataAndMovesToClosing)
{
    Pair pair;
    ASSERT_TRUE(pair.connect());
    QSignalSpy closed(&pair.client, &WinsockControl::OnClose);
    QSignalSpy errors(&pair.client, &WinsockControl::OnError);
    // "last words" is 10 bytes, and they are buffered on the client before the server closes.
    pair.server.SendData("last words");
    ASSERT_TRUE(waitUntil([&] { return pair.client.BytesReceived() == 10; }));
    pair.server.Close();
    EXPECT_EQ(pair.server.State(), WinsockControl::sckClosed);
    ASSERT_TRUE(waitUntil([&] { return closed.count() == 1; }));
    // When the peer closes, the client raises OnClose without an error and moves to sckClosing
    // rather than sckClosed. Its unread bytes can still be read until it closes itself.
    EXPECT_EQ(pair.client.State(), WinsockControl::sckClosing);
    EXPECT_EQ(errors.count(), 0);
    EXPECT_EQ(pair.client.GetData(), "last words");
    pair.client.Close();
    EXPECT_EQ(pair.client.State(), WinsockControl::sckClosed);
}

TEST(WinsockControl, LargeSendReportsProgressAndCompletesBeforeClose)
{
    Pair pair;
    ASSERT_TRUE(pair.connect());
    // 8 * 1024 * 1024 + 17 = 8388625 bytes, a size that is not a multiple of a power of two.
    QByteArray payload(8 * 1024 * 1024 + 17, '\0');
    // 251 is prime, so the values differ from position to position (i = 1 gives 7, i = 36 gives
    // 252 % 251 = 1). A lost or reordered piece therefore changes the comparison.
    for (qsizetype i = 0; i < payload.size(); ++i)
        payload[i] = char(i * 7 % 251);
    qint64 progressed = 0;
    qint64 lastRemaining = -1;
    int completes = 0;
    // The sent values are summed, so they must be increments that add up to the payload size, with
    // 0 remaining at the end.
    QObject::connect(&pair.client, &WinsockControl::OnSendProgress, [&](qint64 sent, qint64 remaining) {
        progressed += sent;
        lastRemaining = remaining;
    });
    QObject::connect(&pair.client, &WinsockControl::OnSendComplete, [&] {
        ++completes;
        // Closing right after the last chunk went out must not lose it.
        pair.client.Close();
    });
    QByteArray received;
    QObject::connect(&pair.server, &WinsockControl::OnDataArrival, [&](qint64) { received += pair.server.GetData(); });
    ASSERT_EQ(pair.client.SendData(payload), 0);
    // The client's Close from the completion handler reaches the server as sckClosing. Bytes that
    // came with the close are read once more below.
    ASSERT_TRUE(waitUntil([&] { return pair.server.State() == WinsockControl::sckClosing; }));
    received += pair.server.GetData();
    EXPECT_EQ(progressed, payload.size());
    EXPECT_EQ(lastRemaining, 0);
    EXPECT_EQ(completes, 1);
    EXPECT_EQ(received.size(), payload.size());
    EXPECT_TRUE(received == payload);
}

TEST(WinsockControl, RefusedConnectionIsAnErrorEvent)
{
    WinsockControl client;
    QSignalSpy errors(&client, &WinsockControl::OnError);
    client.SetRemoteHost(QStringLiteral("127.0.0.1"));
    client.SetRemotePort(unusedPort());
    // Connect without arguments uses the host and port set above. It returns 0 because the refusal
    // comes later as an OnError with a number and a text.
    ASSERT_EQ(client.Connect(), 0);
    ASSERT_TRUE(waitUntil([&] { return errors.count() == 1; }));
    EXPECT_EQ(errors.first().at(0).toInt(), WinsockError::ConnectionRefused);
    EXPECT_EQ(errors.first().at(1).toString(), "Connection refused: no server answers on that port");
    EXPECT_EQ(client.State(), WinsockControl::sckError);
    client.Close();
    EXPECT_EQ(client.State(), WinsockControl::sckClosed);
}

TEST(WinsockControl, CallsInTheWrongStateAnswerErrorNumbers)
{
    WinsockControl control;
    // Each call is checked against a state it does not fit: a send on a control that is not
    // connected, an id that no request gave, an empty host and a text that is no address.
    EXPECT_EQ(control.SendData("x"), WinsockError::BadState);
    EXPECT_EQ(control.Accept(12345), WinsockError::InvalidArg);
    EXPECT_EQ(control.Connect(QString(), 21), WinsockError::InvalidArg);
    EXPECT_EQ(control.Bind(0, QStringLiteral("not an address")), WinsockError::InvalidArg);
    // Listen works without a prior Bind. A second Listen, or a Connect while listening, is
    // InvalidOp.
    ASSERT_EQ(control.Listen(), 0);
    EXPECT_EQ(control.Listen(), WinsockError::InvalidOp);
    EXPECT_EQ(control.Connect(QStringLiteral("127.0.0.1"), 21), WinsockError::InvalidOp);
    EXPECT_EQ(control.SendData("x"), WinsockError::BadState);

    WinsockControl second;
    // Binding to the port the first control listens on makes Listen fail with AddressInUse. The
    // control then stays sckClosed, not sckError.
    second.Bind(control.LocalPort());
    EXPECT_EQ(second.Listen(), WinsockError::AddressInUse);
    EXPECT_EQ(second.State(), WinsockControl::sckClosed);
}

TEST(WinsockControl, AnOfferNobodyAcceptsIsRefused)
{
    WinsockControl listener;
    listener.Bind(0, QStringLiteral("127.0.0.1"));
    ASSERT_EQ(listener.Listen(), 0);
    // No handler accepts the request. The signal still fires once, the client sees a close rather
    // than an error, and the listener keeps listening.
    QSignalSpy requests(&listener, &WinsockControl::OnConnectionRequest);
    WinsockControl client;
    QSignalSpy closed(&client, &WinsockControl::OnClose);
    client.Connect(QStringLiteral("127.0.0.1"), listener.LocalPort());
    ASSERT_TRUE(waitUntil([&] { return closed.count() == 1; }));
    EXPECT_EQ(requests.count(), 1);
    EXPECT_EQ(listener.State(), WinsockControl::sckListening);
}

TEST(WinsockControl, ListenerCanCloseAndAcceptOnItself)
{
    // The data connection of active mode: the listening control takes the connection itself.
    WinsockControl data;
    data.Bind(0, QStringLiteral("127.0.0.1"));
    ASSERT_EQ(data.Listen(), 0);
    // Inside the request handler the listener closes, clears its local port and accepts the id on
    // itself. The id stays usable after Close.
    QObject::connect(&data, &WinsockControl::OnConnectionRequest, [&](qintptr id) {
        data.Close();
        data.SetLocalPort(0);
        EXPECT_EQ(data.Accept(id), 0);
    });
    WinsockControl peer;
    peer.Connect(QStringLiteral("127.0.0.1"), data.LocalPort());
    ASSERT_TRUE(waitUntil([&] { return peer.State() == WinsockControl::sckConnected; }));
    peer.SendData("listing");
    // The peer sends and closes at once; the data end reaches sckClosing with the bytes still
    // buffered.
    peer.Close();
    ASSERT_TRUE(waitUntil([&] { return data.State() == WinsockControl::sckClosing; }));
    EXPECT_EQ(data.GetData(), "listing");
}

TEST(WinsockControl, ErrorDescriptions)
{
    const struct {
        int number;
        const char* text;
    } cases[] = {
        {WinsockError::BadState, "Wrong protocol or connection state for the requested transaction or request"},
        {WinsockError::AddressInUse, "Address in use"},
        {WinsockError::ConnectionReset, "The connection is reset by remote side"},
        {WinsockError::HostNotFound, "Authoritative answer: Host not found"},
        {WinsockError::InvalidOp, "Invalid operation at current state"},
        {12, ""},
    };
    // The last row has a number with no description, which gives an empty text.
    for (const auto& c : cases)
        EXPECT_EQ(WinsockError::description(c.number), QString::fromLatin1(c.text)) << c.number;
    // fromSocketError maps Qt's socket errors onto the same numbers.
    EXPECT_EQ(WinsockError::fromSocketError(QAbstractSocket::HostNotFoundError), WinsockError::HostNotFound);
    EXPECT_EQ(WinsockError::fromSocketError(QAbstractSocket::SocketTimeoutError), WinsockError::Timedout);
}
