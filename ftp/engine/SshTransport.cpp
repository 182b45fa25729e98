/*
 * Runs one SSH session's socket. Open creates the libssh session and lets a QTcpSocket connect,
 * and connected then hands a copy of the socket's descriptor to libssh in non-blocking mode with a
 * read and a write notifier on it. From then on readable and writable turn socket events into
 * Activity. Close tears down the socket, the notifiers and the session, and Open and the
 * destructor both run it.
 */
#include "ftp/engine/SshTransport.h"

#include <QSocketNotifier>
#include <QTcpSocket>

#include <fcntl.h>
#include <unistd.h>

SshTransport::SshTransport(QObject* parent) : QObject(parent)
{
    m_lastRead.start();
}

SshTransport::~SshTransport()
{
    Close();
}

void SshTransport::Open(const QString& host, quint16 port)
{
    // A second Open drops the previous connection and session first.
    Close();
    m_session = ssh_new();
    ssh_options_set(m_session, SSH_OPTIONS_HOST, host.toUtf8().constData());
    // libssh reads the port as an unsigned int through a pointer, so the quint16 is widened into a
    // variable first.
    const unsigned int sshPort = port;
    ssh_options_set(m_session, SSH_OPTIONS_PORT, &sshPort);
    m_lastRead.restart();
    m_socket = new QTcpSocket(this);
    connect(m_socket, &QTcpSocket::connected, this, &SshTransport::connected);
    connect(m_socket, &QTcpSocket::errorOccurred, this, [this] {
        const QString reason = m_socket->errorString();
        m_socket->deleteLater();
        emit ConnectFailed(reason);
    });
    m_socket->connectToHost(host, port);
}

// libssh takes over the connected socket through a copy of its descriptor; Qt's own closes with
// the QTcpSocket, which no longer reads from it.
void SshTransport::connected()
{
    const int fd = ::fcntl(int(m_socket->socketDescriptor()), F_DUPFD_CLOEXEC, 0);
    m_socket->disconnect(this);
    m_socket->abort();
    m_socket->deleteLater();
    if (fd < 0) {
        emit ConnectFailed(QString::fromLocal8Bit(strerror(errno)));
        return;
    }
    socket_t sshFd = fd;
    ssh_options_set(m_session, SSH_OPTIONS_FD, &sshFd);
    ssh_set_blocking(m_session, 0);
    m_read = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    m_write = new QSocketNotifier(fd, QSocketNotifier::Write, this);
    // A writable socket would wake this notifier on every pass of the event loop, so Rearm turns
    // it on only while libssh holds queued output.
    m_write->setEnabled(false);
    connect(m_read, &QSocketNotifier::activated, this, &SshTransport::readable);
    connect(m_write, &QSocketNotifier::activated, this, &SshTransport::writable);
    m_lastRead.restart();
    emit Connected();
}

void SshTransport::Close()
{
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->abort();
        m_socket->deleteLater();
    }
    // Close may be called from a notifier's own signal.
    for (QSocketNotifier* notifier : {m_read, m_write}) {
        if (notifier) {
            notifier->setEnabled(false);
            notifier->disconnect(this);
            notifier->deleteLater();
        }
    }
    m_read = nullptr;
    m_write = nullptr;
    if (m_session) {
        // Closes the socket it was given.
        ssh_disconnect(m_session);
        ssh_free(m_session);
        m_session = nullptr;
    }
}

void SshTransport::Rearm()
{
    if (m_session && m_write)
        m_write->setEnabled((ssh_get_poll_flags(m_session) & SSH_WRITE_PENDING) != 0);
}

void SshTransport::Pause(bool paused)
{
    if (m_read)
        m_read->setEnabled(!paused);
    if (paused && m_write)
        m_write->setEnabled(false);
    else
        Rearm();
}

void SshTransport::readable()
{
    m_lastRead.restart();
    emit Activity();
    Rearm();
}

void SshTransport::writable()
{
    if (m_session)
        ssh_blocking_flush(m_session, 0);
    Rearm();
    emit Activity();
}
