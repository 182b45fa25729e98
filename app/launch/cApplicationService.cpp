/*
 * Lets the running program answer org.freedesktop.Application calls on the session bus, and lets a
 * later start make those calls. Serve exports the slots before claiming the name, and keeps the
 * connection only when the name was granted; the destructor undoes exactly that. Incoming Activate
 * and Open both end in take, which passes the URIs to the callback.
 */
#include "app/launch/cApplicationService.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>

namespace {

constexpr auto interfaceName = "org.freedesktop.Application";

} // namespace

cApplicationService::cApplicationService(std::function<bool(const QStringList&)> received, QObject* parent)
    : QObject(parent), m_received(std::move(received))
{
}

cApplicationService::~cApplicationService()
{
    // m_bus is set only after a successful Serve, so an instance that never served has nothing to
    // unregister.
    if (!m_bus)
        return;
    m_bus->interface()->unregisterService(QString::fromLatin1(ServiceName));
    m_bus->unregisterObject(QString::fromLatin1(ObjectPath));
}

bool cApplicationService::Serve(QDBusConnection bus)
{
    // The object first: a start that sees the name must find someone answering behind it.
    if (!bus.registerObject(QString::fromLatin1(ObjectPath), this, QDBusConnection::ExportAllSlots))
        return false;
    // With DontQueueService and DontAllowReplacement, a name already held gives a reply other than
    // ServiceRegistered at once, instead of a place in a queue.
    const auto reply = bus.interface()->registerService(QString::fromLatin1(ServiceName),
                                                        QDBusConnectionInterface::DontQueueService,
                                                        QDBusConnectionInterface::DontAllowReplacement);
    if (reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered) {
        m_bus = bus;
        return true;
    }
    bus.unregisterObject(QString::fromLatin1(ObjectPath));
    return false;
}

bool cApplicationService::Send(QDBusConnection bus, const QStringList& uris, int timeoutMs)
{
    QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(ServiceName), QString::fromLatin1(ObjectPath),
                                                       QString::fromLatin1(interfaceName),
                                                       uris.isEmpty() ? QStringLiteral("Activate") : QStringLiteral("Open"));
    if (!uris.isEmpty())
        call << uris;
    call << QVariantMap();
    // Only a method return counts as taken; an error reply such as the one take sends, a missing
    // service or a timeout all give false.
    return bus.call(call, QDBus::Block, timeoutMs).type() == QDBusMessage::ReplyMessage;
}

void cApplicationService::Activate(const QVariantMap& platformData)
{
    Q_UNUSED(platformData)
    take({});
}

void cApplicationService::Open(const QStringList& uris, const QVariantMap& platformData)
{
    Q_UNUSED(platformData)
    take(uris);
}

void cApplicationService::take(const QStringList& uris)
{
    if (!m_received(uris) && calledFromDBus())
        sendErrorReply(QDBusError::Failed, QStringLiteral("Duopane is closing"));
}
