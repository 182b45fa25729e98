/*
 * Carries the hand-off over a local socket. Send connects, writes the URIs as one compact JSON
 * array on a line, and waits for a one-line answer, all within one deadline. On the serving side,
 * accept wires each connection to read and schedules an abort for clients that stay idle. read
 * answers one complete line and disconnects, and each socket deletes itself once disconnected.
 */
#include "app/launch/cHandoffSocket.h"

#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalSocket>
#include <QThread>
#include <QTimer>

#include <optional>

namespace {

// A client that connects and says nothing is dropped after this long.
constexpr int idleClientMs = 10000;

std::optional<QStringList> parseRequest(const QByteArray& line)
{
    const QJsonDocument document = QJsonDocument::fromJson(line);
    // Anything but an array of strings is rejected as a whole, including an empty or unparsable
    // line; an empty array is a valid request.
    if (!document.isArray())
        return std::nullopt;
    QStringList uris;
    for (const QJsonValue& value : document.array()) {
        if (!value.isString())
            return std::nullopt;
        uris.append(value.toString());
    }
    return uris;
}

// The running program takes its lock just before it listens: a start in between waits a moment.
bool connectWithin(QLocalSocket& socket, const QString& path, const QDeadlineTimer& deadline)
{
    for (;;) {
        socket.connectToServer(path);
        // Each attempt waits between 1 ms and one second, and a failed attempt is retried every 50
        // ms until the deadline has passed.
        if (socket.waitForConnected(int(qBound(qint64(1), deadline.remainingTime(), qint64(1000)))))
            return true;
        if (deadline.hasExpired())
            return false;
        QThread::msleep(50);
    }
}

} // namespace

cHandoffSocket::cHandoffSocket(std::function<bool(const QStringList&)> received, QObject* parent)
    : QObject(parent), m_received(std::move(received))
{
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&m_server, &QLocalServer::newConnection, this, &cHandoffSocket::accept);
}

bool cHandoffSocket::Serve(const QString& path)
{
    // removeServer deletes whatever file sits at path, which is why only the lock holder may call
    // this.
    QLocalServer::removeServer(path);
    return m_server.listen(path);
}

bool cHandoffSocket::Send(const QString& path, const QStringList& uris, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    QLocalSocket socket;
    if (!connectWithin(socket, path, deadline))
        return false;
    socket.write(QJsonDocument(QJsonArray::fromStringList(uris)).toJson(QJsonDocument::Compact) + '\n');
    socket.flush();
    while (!socket.canReadLine()) {
        if (deadline.hasExpired() || !socket.waitForReadyRead(int(qMax(qint64(1), deadline.remainingTime()))))
            return false;
    }
    return socket.readLine().trimmed() == "ok";
}

void cHandoffSocket::accept()
{
    while (QLocalSocket* socket = m_server.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { read(socket); });
        QTimer::singleShot(idleClientMs, socket, &QLocalSocket::abort);
    }
}

void cHandoffSocket::read(QLocalSocket* socket)
{
    if (!socket->canReadLine()) {
        // A line break that has not come within MaxRequest bytes ends the connection instead of
        // buffering without limit.
        if (socket->bytesAvailable() > MaxRequest)
            socket->abort();
        return;
    }
    const std::optional<QStringList> uris = parseRequest(socket->readLine(MaxRequest));
    if (!uris) {
        socket->abort();
        return;
    }
    socket->write(m_received(*uris) ? "ok\n" : "closing\n");
    socket->disconnectFromServer();
}
