/*
 * Carries SFTP packets over one libssh channel. Outgoing packets wait in m_out and are written as
 * far as the channel's window allows. Incoming bytes collect in m_in, and each whole
 * length-prefixed packet goes to the handler registered under its request id. Pump works in slices
 * of kSliceMs and schedules the rest through a zero-delay timer, so the event loop keeps running.
 * A failure marks the channel broken, drops pending handlers and queued packets, and reports
 * Broken later from the event loop.
 */
#include "ftp/engine/SftpChannel.h"

#include "ftp/engine/SftpProtocol.h"
#include "ftp/engine/SshTransport.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QtEndian>

namespace {
// One read from libssh, and how long one pump may keep the window's thread. A read asks for as
// much as the channel's window should hold: libssh widens its window to what a read asks for,
// and its own 1.25 MB leave a busy machine's server waiting for us between requests.
constexpr qsizetype kReadChunk = 4 * 1024 * 1024;
// After 8 ms of reading and dispatching, Pump stops and goes on in a later event-loop turn.
constexpr qint64 kSliceMs = 8;
} // namespace

SftpChannel::SftpChannel(SshTransport& transport, ssh_channel channel, QObject* parent)
    : QObject(parent), m_transport(transport), m_channel(channel)
{
}

SftpChannel::~SftpChannel()
{
    if (m_channel) {
        // Closing is skipped when the channel broke or the session is no longer open; the channel
        // is freed either way.
        if (!m_broken && m_transport.IsOpen())
            ssh_channel_close(m_channel);
        ssh_channel_free(m_channel);
    }
}

void SftpChannel::Send(SftpWriter& packet, const void* owner, Handler handler)
{
    // The handler is stored before the packet is queued, so an answer read in the same pump finds
    // it.
    m_pending.insert(packet.id(), Pending{owner, std::move(handler)});
    queue(packet.take());
}

void SftpChannel::SendInit(Handler version)
{
    m_version = std::move(version);
    SftpWriter init(SftpProtocol::Init);
    init.u32(SftpProtocol::kVersion);
    queue(init.take());
}

void SftpChannel::Forget(const void* owner)
{
    for (auto it = m_pending.begin(); it != m_pending.end(); ++it) {
        // Entries stay in the table with no handler, so the late answer is still consumed and
        // erased by deliver without calling anything.
        if (it->owner == owner) {
            it->owner = nullptr;
            it->handler = nullptr;
        }
    }
}

void SftpChannel::queue(QByteArray packet)
{
    if (m_broken)
        return;
    m_out.push_back(std::move(packet));
    pumpLater();
}

void SftpChannel::pumpLater()
{
    // Many queue calls in one event-loop turn schedule only one pump.
    if (m_pumpQueued)
        return;
    m_pumpQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_pumpQueued = false;
        Pump();
    });
}

void SftpChannel::Pump()
{
    if (m_broken)
        return;
    // A handler may delete this channel; the guard lets Pump stop without touching freed members.
    QPointer<SftpChannel> self(this);
    QElapsedTimer slice;
    slice.start();
    for (;;) {
        if (!flush())
            return;
        // Packets already read go first; what is left past the slice waits for the next pump.
        const bool drained = dispatch(slice);
        if (!self || m_broken)
            return;
        if (!drained) {
            pumpLater();
            break;
        }
        bool more = false;
        if (!readSome(more))
            return;
        if (!more)
            break;
        if (slice.elapsed() >= kSliceMs) {
            pumpLater();
            break;
        }
    }
    // Handlers run during dispatch may have queued new packets, so the queue is flushed once more
    // before returning.
    if (flush())
        m_transport.Rearm();
}

bool SftpChannel::flush()
{
    while (!m_out.empty()) {
        const QByteArray& front = m_out.front();
        const uint32_t window = ssh_channel_window_size(m_channel);
        // A window of zero takes nothing now; the rest of the queue waits for a later pump.
        if (window == 0)
            break;
        const qsizetype left = front.size() - m_outAt;
        // The write is capped at the window, and m_outAt remembers how far the front packet got,
        // so a packet larger than the window goes out in pieces over several calls.
        const int sent = ssh_channel_write(m_channel, front.constData() + m_outAt, uint32_t(std::min<qsizetype>(left, window)));
        if (sent < 0) {
            fail(QString::fromUtf8(ssh_get_error(m_transport.Session())));
            return false;
        }
        if (sent == 0)
            break;
        m_outAt += sent;
        if (m_outAt == front.size()) {
            m_out.pop_front();
            m_outAt = 0;
        }
    }
    return true;
}

// One read of what libssh holds or the socket has; `more` when it filled the buffer.
bool SftpChannel::readSome(bool& more)
{
    // Consumed bytes are cut from the front only once they make up more than half the buffer. For
    // example, with 3 MB consumed of 5 MB, only the 2 MB left are moved.
    if (m_inAt > 0 && m_inAt * 2 > m_in.size()) {
        m_in.remove(0, m_inAt);
        m_inAt = 0;
    }
    const qsizetype had = m_in.size();
    // The buffer grows by a full chunk for the read and is shrunk afterwards to what actually
    // arrived.
    m_in.resize(had + kReadChunk);
    int got = ssh_channel_read_timeout(m_channel, m_in.data() + had, uint32_t(kReadChunk), 0, 0);
    // SSH_AGAIN means nothing is readable now and is treated like an empty read.
    if (got == SSH_AGAIN)
        got = 0;
    m_in.resize(had + std::max(got, 0));
    // End of file, whether returned by the read or seen after an empty read, ends the channel.
    if (got == SSH_EOF || (got == 0 && ssh_channel_is_eof(m_channel))) {
        fail(QStringLiteral("The server closed the SFTP channel"));
        return false;
    }
    if (got < 0) {
        fail(QString::fromUtf8(ssh_get_error(m_transport.Session())));
        return false;
    }
    // Anything received makes Pump loop and read again; an empty read ends the loop.
    more = got > 0;
    if (got > 0)
        m_transport.Touch();
    return true;
}

bool SftpChannel::dispatch(const QElapsedTimer& slice)
{
    QPointer<SftpChannel> self(this);
    while (self && !m_broken && m_in.size() - m_inAt >= 4) {
        if (slice.elapsed() >= kSliceMs)
            return false;
        // Each packet is a 4-byte big-endian length followed by that many bytes. For example, 00
        // 00 00 05 and five bytes make one packet.
        const quint32 length = qFromBigEndian<quint32>(m_in.constData() + m_inAt);
        // With a zero or oversized length the stream cannot be followed any further, so the
        // channel fails.
        if (length == 0 || length > SftpProtocol::kMaxPacket) {
            fail(QStringLiteral("A broken SFTP packet"));
            return true;
        }
        // A packet that is not complete yet waits for more bytes, and nothing whole remains to
        // hand on.
        if (m_in.size() - m_inAt < 4 + qsizetype(length))
            return true;
        // Handlers may send, so the packet is copied out of the buffer that sends can move.
        const QByteArray packet = m_in.mid(m_inAt + 4, length);
        m_inAt += 4 + length;
        deliver(packet);
    }
    return true;
}

void SftpChannel::deliver(QByteArrayView packet)
{
    SftpReader reader(packet);
    const quint8 type = reader.u8();
    // VERSION carries no request id, so it goes to the one-time handler from SendInit.
    if (type == SftpProtocol::Version) {
        Handler version = std::move(m_version);
        m_version = nullptr;
        if (version)
            version(type, reader);
        return;
    }
    const quint32 id = reader.u32();
    const auto it = m_pending.find(id);
    // An answer with an unknown id is dropped.
    if (it == m_pending.end())
        return;
    // The handler is taken out and erased before the call, because the handler may add requests to
    // m_pending, which would invalidate the iterator.
    Handler handler = std::move(it->handler);
    m_pending.erase(it);
    if (handler)
        handler(type, reader);
}

void SftpChannel::fail(const QString& reason)
{
    if (m_broken)
        return;
    m_broken = true;
    m_pending.clear();
    m_out.clear();
    // The signal is emitted from the event loop, so the call that failed finishes before listeners
    // react.
    QTimer::singleShot(0, this, [this, reason] { emit Broken(reason); });
}
