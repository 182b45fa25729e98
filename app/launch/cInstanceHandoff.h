#pragma once

#include "app/launch/cApplicationService.h"
#include "app/launch/cHandoffSocket.h"
#include "app/launch/cInstanceLock.h"

#include <QDBusConnection>
#include <QList>
#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>

// One Duopane per desktop session. A start first offers its addresses to a program that runs
// already and ends when that one took them; otherwise it becomes the program later starts hand
// over to: on the session bus, or without one on a local socket in the runtime folder, where a
// lock file decides which program listens.
class cInstanceHandoff : public QObject {
    Q_OBJECT

public:
    enum class Channel { None, Bus, Socket };

    // bus: the session bus (may be disconnected); runtimeFolder: the user's private runtime folder.
    cInstanceHandoff(QDBusConnection bus, const QString& runtimeFolder, QObject* parent = nullptr);
    ~cInstanceHandoff() override;

    // True when a running Duopane took the addresses: this start ends. Otherwise this start keeps
    // them to open first, and from now on answers the starts after it when it can.
    bool HandOver(const QStringList& addresses);
    // Where the requests go once the program can open them: open answers false when there is no
    // window to open them in any more. Those that came before go there at once, in order.
    void SetReceiver(std::function<bool(const QStringList&)> open);
    // How later starts reach this program.
    Channel Serving() const { return m_channel; }

    // How long a start waits for the running program to take its addresses.
    static constexpr int AnswerTimeoutMs = 10000;

private:
    bool received(const QStringList& uris);
    bool serveOnSocket(const QStringList& uris, bool* handedOver);

    QDBusConnection m_bus;
    QString m_runtimeFolder;
    cApplicationService m_service;
    cHandoffSocket m_socket;
    std::unique_ptr<cInstanceLock> m_lock;
    Channel m_channel = Channel::None;
    std::function<bool(const QStringList&)> m_open;
    QList<QStringList> m_waiting;
};
