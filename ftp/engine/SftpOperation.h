#pragma once

#include "ftp/engine/SftpChannel.h"
#include "ftp/engine/SftpOperationHost.h"

#include "common/Result.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <utility>

// One thing the session does on the SFTP channel. It sends its requests, each with the handler
// its answer goes to, and ends itself once with a status. Stopped from outside (Cancel, a lost
// connection) it closes what it opened on both sides; answers still on their way are dropped.
class SftpOperation {
public:
    // A sub-operation tells its parent how it ended, not the session.
    explicit SftpOperation(SftpOperationHost& host, SftpOperation* parent = nullptr) : m_host(host), m_parent(parent) {}
    virtual ~SftpOperation();
    SftpOperation(const SftpOperation&) = delete;
    SftpOperation& operator=(const SftpOperation&) = delete;

    virtual void Start() = 0;
    virtual void Stop() {}
    virtual void SubOperationEnded(SftpOperation& sub, const common::Status& status)
    {
        Q_UNUSED(sub) Q_UNUSED(status)
    }
    bool Ended() const { return m_ended; }

    // The error an answer that is not the one wanted stands for: the server's STATUS, or a
    // reply that makes no sense here.
    static common::Error Refusal(quint8 type, SftpReader& body);
    // "/a/b/" + "c" with one "/" between, for paths the server gave.
    static QByteArray Join(const QByteArray& folder, const QByteArray& name);

protected:
    void send(SftpWriter& packet, SftpChannel::Handler handler);
    SftpWriter request(quint8 type) { return m_host.Channel().Request(type); }
    // Closes a handle no longer wanted, not waiting for the answer; the handle is emptied. An
    // empty handle is none.
    void closeHandle(QByteArray& handle);
    void finish(const common::Status& status);
    // A STATUS OK answer ends well, anything else with its refusal.
    void finishOnStatus(quint8 type, SftpReader& body);
    // Work for the event loop, dropped when the operation is gone by then.
    void later(std::function<void()> work);
    // The handler, run only while the operation still exists: answers queued from the local
    // files' thread may arrive after it ended and was deleted.
    template <class Handler>
    auto whileAlive(Handler handler) const
    {
        return [life = std::weak_ptr<int>(m_life), handler = std::move(handler)](auto&&... arguments) {
            if (!life.expired())
                handler(std::forward<decltype(arguments)>(arguments)...);
        };
    }

    SftpOperationHost& m_host;

private:
    SftpOperation* m_parent;
    std::shared_ptr<int> m_life = std::make_shared<int>(0);
    bool m_ended = false;
};
