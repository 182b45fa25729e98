#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <optional>

// The running program on the session bus: it owns the name org.example.duopane and answers the
// desktop's org.freedesktop.Application calls, so a later start (or any launcher speaking that
// interface) hands its addresses over instead of opening a second program.
class cApplicationService : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")

public:
    static constexpr auto ServiceName = "org.example.duopane";
    static constexpr auto ObjectPath = "/org/example/duopane";

    // received: takes the URIs of one call (none: only come to the front); false when there is no
    // program to open them any more, which the caller is told.
    explicit cApplicationService(std::function<bool(const QStringList&)> received, QObject* parent = nullptr);
    // Gives the name back, so the next start serves at once.
    ~cApplicationService() override;

    // Publishes the object and takes the name; false when another program holds it already.
    bool Serve(QDBusConnection bus);
    // A later start: hands the URIs to the program that holds the name; true when it took them.
    static bool Send(QDBusConnection bus, const QStringList& uris, int timeoutMs);

public slots:
    void Activate(const QVariantMap& platformData);
    void Open(const QStringList& uris, const QVariantMap& platformData);

private:
    void take(const QStringList& uris);

    std::function<bool(const QStringList&)> m_received;
    std::optional<QDBusConnection> m_bus;
};
