/*
 * Decides whether this start hands its addresses to a running program or becomes the one that
 * later starts reach. With a bus connection, the bus name decides; without one, the lock file in
 * the runtime folder decides, and the lock is kept for as long as the socket listens. This start's
 * own addresses and requests that arrive before SetReceiver are queued in m_waiting and delivered
 * in that order.
 */
#include "app/launch/cInstanceHandoff.h"

#include "app/launch/cCommandLine.h"

#include <QDir>
#include <QUrl>

namespace {

// What travels is URIs, as the desktop's own hand-off carries them: a local path as file://.
QStringList toUris(const QStringList& addresses)
{
    QStringList uris;
    for (const QString& address : addresses)
        uris.append(QDir::isAbsolutePath(address) ? QUrl::fromLocalFile(address).toString(QUrl::FullyEncoded) : address);
    return uris;
}

} // namespace

cInstanceHandoff::cInstanceHandoff(QDBusConnection bus, const QString& runtimeFolder, QObject* parent)
    : QObject(parent)
    , m_bus(std::move(bus))
    , m_runtimeFolder(runtimeFolder)
    , m_service([this](const QStringList& uris) { return received(uris); })
    , m_socket([this](const QStringList& uris) { return received(uris); })
{
}

cInstanceHandoff::~cInstanceHandoff() = default;

bool cInstanceHandoff::HandOver(const QStringList& addresses)
{
    const QStringList uris = toUris(addresses);
    if (m_bus.isConnected()) {
        // When serving fails and Send fails too, this start carries on alone with Channel::None
        // and still opens its own addresses.
        if (m_service.Serve(m_bus))
            m_channel = Channel::Bus;
        else if (cApplicationService::Send(m_bus, uris, AnswerTimeoutMs))
            return true;
    } else if (!m_runtimeFolder.isEmpty()) {
        bool handedOver = false;
        if (serveOnSocket(uris, &handedOver))
            m_channel = Channel::Socket;
        else if (handedOver)
            return true;
    }
    // Serving or alone, this start opens its own addresses first.
    if (!addresses.isEmpty())
        m_waiting.append(addresses);
    return false;
}

bool cInstanceHandoff::serveOnSocket(const QStringList& uris, bool* handedOver)
{
    const QString base = QDir(m_runtimeFolder).filePath(QStringLiteral("duopane"));
    m_lock = std::make_unique<cInstanceLock>(base + QStringLiteral(".lock"));
    if (!m_lock->Held()) {
        m_lock.reset();
        *handedOver = cHandoffSocket::Send(base + QStringLiteral(".socket"), uris, AnswerTimeoutMs);
        return false;
    }
    if (m_socket.Serve(base + QStringLiteral(".socket")))
        return true;
    // Listening failed, so the lock is released and does not keep a later start from serving.
    m_lock.reset();
    return false;
}

void cInstanceHandoff::SetReceiver(std::function<bool(const QStringList&)> open)
{
    m_open = std::move(open);
    const QList<QStringList> waiting = std::exchange(m_waiting, {});
    for (const QStringList& addresses : waiting)
        m_open(addresses);
}

bool cInstanceHandoff::received(const QStringList& uris)
{
    QStringList addresses;
    for (const QString& uri : uris) {
        // A relative name means nothing to this program: it is read from the root, never from
        // wherever this program happens to be.
        const QString address = cCommandLine::Address(uri, QDir::rootPath());
        if (!address.isEmpty())
            addresses.append(address);
    }
    if (!m_open) {
        // Before SetReceiver the request is queued and answered true, so the sender ends instead
        // of opening a second program.
        m_waiting.append(addresses);
        return true;
    }
    return m_open(addresses);
}
