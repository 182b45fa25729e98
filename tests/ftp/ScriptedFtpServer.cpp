/*
 * Runs an FTP control server on a loopback port that the system picks, answering one current
 * client. accept sends the greeting, readCommands splits each full line into verb and argument,
 * and answer runs the test's handler for that verb or a built-in reply. Data transfers go through
 * a queue of steps. advance runs the steps in order until one has to wait. The data socket comes
 * either from the PASV listener or from dialling out after PORT. Its connected, bytesWritten and
 * disconnected signals call advance again. m_paused and m_waitingForClientClose hold the queue
 * during a pause and during a half-close.
 */
#include "tests/ftp/ScriptedFtpServer.h"

#include <QCoreApplication>
#include <QTimer>

#include <utility>

#include <sys/socket.h>

namespace duopane::test {

ScriptedFtpServer::ScriptedFtpServer()
{
    // Port 0 lets the system choose a free port, which port() then reports.
    m_control.listen(QHostAddress::LocalHost, 0);
    connect(&m_control, &QTcpServer::newConnection, this, &ScriptedFtpServer::accept);
    connect(&m_dataListener, &QTcpServer::newConnection, this,
            [this] { useDataSocket(m_dataListener.nextPendingConnection()); });
    setGreeting("220 Scripted server ready\r\n");
}

void ScriptedFtpServer::setGreeting(const QByteArray& greeting, int piece)
{
    m_greeting = greeting;
    m_greetingPiece = piece;
}

void ScriptedFtpServer::accept()
{
    // The newest connection becomes the one that replies and greetings go to.
    m_client = m_control.nextPendingConnection();
    connect(m_client, &QTcpSocket::readyRead, this, &ScriptedFtpServer::readCommands);
    writeSlowly(m_greeting, m_greetingPiece);
}

void ScriptedFtpServer::writeSlowly(const QByteArray& text, int piece)
{
    // A piece of 0 or less writes the whole text in one go.
    if (piece <= 0) {
        m_client->write(text);
        return;
    }
    // Stops early if the client socket is gone, since processEvents can let it close. Example: a
    // 10-byte greeting with piece 4 goes out as 4, 4 and 2 bytes.
    for (qsizetype at = 0; at < text.size() && m_client; at += piece) {
        m_client->write(text.mid(at, piece));
        m_client->flush();
        // Let the client see each piece on its own.
        QCoreApplication::processEvents();
    }
}

void ScriptedFtpServer::reply(const QByteArray& text)
{
    // Once there is no client, replies are dropped.
    if (m_client)
        m_client->write(text);
}

void ScriptedFtpServer::hangUp()
{
    if (m_client)
        m_client->disconnectFromHost();
}

void ScriptedFtpServer::readCommands()
{
    // Only complete lines are taken. A partial command stays buffered until its line end arrives.
    while (m_client && m_client->canReadLine()) {
        const QString line = QString::fromUtf8(m_client->readLine()).trimmed();
        received.append(line);
        // The verb is upper-cased, so handlers must be registered under upper-case verbs to match.
        // The argument keeps its case and everything after the first blank.
        const QString verb = line.section(QLatin1Char(' '), 0, 0).toUpper();
        QString argument = line.section(QLatin1Char(' '), 1);
        // As Unix servers do, ls options before the folder are taken off ("LIST -a /pub").
        if (verb == QLatin1String("LIST") && argument.startsWith(QLatin1Char('-')) && !keepListOptions)
            argument = argument.section(QLatin1Char(' '), 1);
        answer(verb, argument);
    }
}

void ScriptedFtpServer::answer(const QString& verb, const QString& argument)
{
    // A handler registered with on() takes precedence over every built-in answer, USER and PASV
    // included.
    if (const auto handler = m_handlers.constFind(verb); handler != m_handlers.constEnd()) {
        handler.value()(argument);
        return;
    }
    if (verb == QLatin1String("USER")) {
        reply("331 Password required\r\n");
    } else if (verb == QLatin1String("PASS")) {
        reply("230 Logged in\r\n");
    } else if (verb == QLatin1String("SYST")) {
        reply("215 UNIX Type: L8\r\n");
    } else if (verb == QLatin1String("PWD")) {
        reply("257 \"/\" is the current directory\r\n");
    } else if (verb == QLatin1String("PASV")) {
        // The listener is opened once and reused by every later PASV.
        if (!m_dataListener.isListening())
            m_dataListener.listen(QHostAddress::LocalHost, 0);
        const quint16 port = m_dataListener.serverPort();
        // The port is split into high and low bytes. Example: 50000 gives 195,80, since 195*256+80
        // = 50000.
        reply(QStringLiteral("227 Entering Passive Mode (127,0,0,1,%1,%2).\r\n").arg(port / 256).arg(port % 256).toLatin1());
    } else if (verb == QLatin1String("PORT")) {
        takePort(argument);
    } else if (verb == QLatin1String("LIST")) {
        reply("150 Here comes the listing\r\n");
        // The listing is only queued here. The 226 below can therefore reach the client before the
        // data connection exists or before its bytes have gone out.
        sendData(listing);
        reply("226 Transfer complete\r\n");
    } else if (verb == QLatin1String("QUIT")) {
        reply("221 Bye\r\n");
    } else {
        // Every other verb without a handler is accepted with 200.
        reply("200 OK\r\n");
    }
}

void ScriptedFtpServer::serveEveryFileAs(const QByteArray& bytes)
{
    // bytes is captured by value, so every later RETR gets the same content whatever its argument.
    on(QStringLiteral("RETR"), [this, bytes](const QString&) {
        // Example: 5 bytes give "150 Opening (5 bytes)".
        reply(QStringLiteral("150 Opening (%1 bytes)\r\n").arg(bytes.size()).toUtf8());
        sendData(bytes);
        reply("226 Done\r\n");
    });
}

void ScriptedFtpServer::takePort(const QString& argument)
{
    const QStringList numbers = argument.split(QLatin1Char(','));
    // Expects h1,h2,h3,h4,p1,p2. Any other count gets 501 and leaves the earlier PORT target in
    // place.
    if (numbers.size() != 6) {
        reply("501 Bad PORT\r\n");
        return;
    }
    m_portHost = QHostAddress(numbers.mid(0, 4).join(QLatin1Char('.')));
    m_portNumber = quint16(numbers[4].toUInt() * 256 + numbers[5].toUInt());
    reply("200 PORT command successful\r\n");
}

void ScriptedFtpServer::useDataSocket(QTcpSocket* socket)
{
    m_data = socket;
    // Each completed write runs the queue again, which lets a CloseWhenClientDoes step go on once
    // its bytes have drained.
    connect(socket, &QTcpSocket::bytesWritten, this, &ScriptedFtpServer::advance);
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
        // Only a disconnect of the current data socket ends the wait for the client's close. A
        // disconnect of an earlier socket just runs the queue again.
        if (m_data == socket && m_waitingForClientClose) {
            m_waitingForClientClose = false;
            m_data = nullptr;
        }
        advance();
    });
    advance();
}

// True once the data connection is up; after PORT the server makes it itself.
bool ScriptedFtpServer::dataReady()
{
    // With a socket already set, ready means connected. A socket still dialling out after PORT
    // reports false until its connected signal calls advance.
    if (m_data)
        return m_data->state() == QAbstractSocket::ConnectedState;
    if (m_portNumber != 0) {
        auto* socket = new QTcpSocket(this);
        connect(socket, &QTcpSocket::connected, this, &ScriptedFtpServer::advance);
        useDataSocket(socket);
        // std::exchange clears the stored port, so later calls do not dial a second time for the
        // same PORT.
        socket->connectToHost(m_portHost, std::exchange(m_portNumber, 0));
    }
    return false;
}

void ScriptedFtpServer::play(const QList<Step>& steps)
{
    m_steps += steps;
    advance();
}

void ScriptedFtpServer::advance()
{
    // A step is removed only after it returns true. The loop stops at the first step that must
    // wait, or while a pause or a wait for the client's close is in force.
    while (!m_steps.isEmpty() && !m_paused && !m_waitingForClientClose && runStep(m_steps.first()))
        m_steps.removeFirst();
}

// Runs one step; false when it has to wait.
bool ScriptedFtpServer::runStep(const Step& step)
{
    if (step.kind == Step::Kind::Reply) {
        reply(step.bytes);
        return true;
    }
    if (step.kind == Step::Kind::Pause) {
        // The pause step itself counts as done and is removed. m_paused keeps advance from running
        // the next step until the timer clears it and calls advance.
        m_paused = true;
        QTimer::singleShot(step.ms, this, [this] {
            m_paused = false;
            advance();
        });
        return true;
    }
    // The client may have closed its side before our step came round.
    if (step.kind == Step::Kind::CloseWhenClientDoes && m_data && m_data->state() == QAbstractSocket::UnconnectedState) {
        m_data = nullptr;
        return true;
    }
    // Send, Close, Connect and CloseWhenClientDoes all wait here until a connected data socket
    // exists.
    if (!dataReady())
        return false;
    switch (step.kind) {
    case Step::Kind::Send:
        m_data->write(step.bytes);
        return true;
    case Step::Kind::Close:
        closeData();
        return true;
    case Step::Kind::CloseWhenClientDoes:
        // Waits until every queued byte has been handed to the system; bytesWritten calls advance
        // again.
        if (m_data->bytesToWrite() > 0)
            return false;
        ::shutdown(int(m_data->socketDescriptor()), SHUT_WR);
        // After the half-close, the queue holds until the disconnected handler sees the client
        // close its end.
        m_waitingForClientClose = true;
        return true;
    default:
        // Connect, and any other kind, only needed the data connection to be up.
        return true;
    }
}

void ScriptedFtpServer::sendData(const QByteArray& bytes, bool closeAfter)
{
    // Example: sendData("abc") queues a Send and then a Close, so the client reaches end of data
    // right after the three bytes.
    play(closeAfter ? QList<Step>{Step::send(bytes), Step::close()} : QList<Step>{Step::send(bytes)});
}

void ScriptedFtpServer::closeData()
{
    if (m_data) {
        // m_data is cleared at once, so the next data step waits for a new connection.
        m_data->disconnectFromHost();
        m_data = nullptr;
    }
}

} // namespace duopane::test
