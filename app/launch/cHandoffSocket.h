#pragma once

#include <QLocalServer>
#include <QObject>
#include <QStringList>

#include <functional>

class QLocalSocket;

// The hand-off without a session bus: the running program listens on a local socket in the user's
// runtime folder. A later start writes its URIs as one JSON array ended by a line break and reads
// "ok" back, or "closing" when the program is on its way out.
class cHandoffSocket : public QObject {
    Q_OBJECT

public:
    // received: takes the URIs of one request (none: only come to the front); false when there is
    // no program to open them any more.
    explicit cHandoffSocket(std::function<bool(const QStringList&)> received, QObject* parent = nullptr);

    // Listens at path, replacing what a program that ended without cleaning up left there. Only
    // the holder of the instance lock may call it.
    bool Serve(const QString& path);
    // A later start: hands the URIs over; true when the running program took them.
    static bool Send(const QString& path, const QStringList& uris, int timeoutMs);

    // A request is one line; anything longer is not ours.
    static constexpr qint64 MaxRequest = 1 << 20;

private:
    void accept();
    void read(QLocalSocket* socket);

    QLocalServer m_server;
    std::function<bool(const QStringList&)> m_received;
};
