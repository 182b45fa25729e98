#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>

#include <libssh/libssh.h>

class QSocketNotifier;
class QTcpSocket;

// The TCP connection of one SSH session and the libssh session on it, in libssh's non-blocking
// mode. The connection is made by Qt (the name is looked up off the window's thread), then its
// socket is handed to libssh; from there on the socket is watched by notifiers and every event
// is reported as Activity, on which the owner makes its next libssh call. Output libssh could
// not send at once is flushed when the socket takes it.
class SshTransport : public QObject {
    Q_OBJECT
public:
    explicit SshTransport(QObject* parent = nullptr);
    ~SshTransport() override;

    // Connects; Connected or ConnectFailed follows. The session exists from here on, with the
    // host name kept for known_hosts.
    void Open(const QString& host, quint16 port);
    void Close();
    ssh_session Session() const { return m_session; }
    bool IsOpen() const { return m_session != nullptr; }
    // To call after every libssh call that may have queued output.
    void Rearm();
    // Milliseconds since the server last sent anything (or since the connection began).
    qint64 IdleMs() const { return m_lastRead.elapsed(); }
    void Touch() { m_lastRead.restart(); }
    // While the user is asked something nobody reads from the socket; a closing server would
    // otherwise wake the notifier without end.
    void Pause(bool paused);

signals:
    void Connected();
    void ConnectFailed(const QString& reason);
    void Activity();

private:
    void connected();
    void readable();
    void writable();

    ssh_session m_session = nullptr;
    QPointer<QTcpSocket> m_socket;
    QSocketNotifier* m_read = nullptr;
    QSocketNotifier* m_write = nullptr;
    QElapsedTimer m_lastRead;
};
