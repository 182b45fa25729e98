#pragma once

#include "ftp/engine/SftpAttributes.h"
#include "ftp/engine/SftpReader.h"
#include "ftp/engine/SftpWriter.h"

#include <QByteArray>
#include <QHash>
#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include <libssh/libssh.h>

#include <deque>
#include <functional>

class SshTransport;

// SFTP packets over the SSH channel of the "sftp" subsystem. Requests go out with a number; the
// answer to each goes to the handler given with it, so many requests may be in flight. An owner
// that ended (an operation stopped by the user) forgets its requests: their answers are dropped.
// Pump reads and sends what the socket allows and returns to the event loop after a short slice,
// going on from there, so a fast server never holds the window's thread.
class SftpChannel : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void(quint8 type, SftpReader& body)>;

    SftpChannel(SshTransport& transport, ssh_channel channel, QObject* parent = nullptr);
    ~SftpChannel() override;

    SftpWriter Request(quint8 type) { return SftpWriter(type, ++m_lastId); }
    void Send(SftpWriter& packet, const void* owner, Handler handler);
    // The INIT packet; the server's VERSION goes to the handler.
    void SendInit(Handler version);
    void Forget(const void* owner);
    bool IsBroken() const { return m_broken; }
    // Requests waiting for their answers.
    int InFlight() const { return int(m_pending.size()); }
    void Pump();

signals:
    // The channel or the connection ended; nothing more comes. Told once, from the event loop.
    void Broken(const QString& reason);

private:
    struct Pending {
        const void* owner = nullptr;
        Handler handler;
    };

    void queue(QByteArray packet);
    // False when the channel broke meanwhile or this object went.
    bool flush();
    bool readSome(bool& more);
    // Hands the whole packets read to their handlers until the slice is used up; true when none
    // is left.
    bool dispatch(const QElapsedTimer& slice);
    void deliver(QByteArrayView packet);
    void fail(const QString& reason);
    void pumpLater();

    SshTransport& m_transport;
    ssh_channel m_channel;
    quint32 m_lastId = 0;
    QHash<quint32, Pending> m_pending;
    Handler m_version;
    QByteArray m_in;
    qsizetype m_inAt = 0;
    std::deque<QByteArray> m_out;
    qsizetype m_outAt = 0;
    bool m_broken = false;
    bool m_pumpQueued = false;
};
