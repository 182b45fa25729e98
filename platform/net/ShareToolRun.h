#pragma once

#include "platform/net/ShareResult.h"

#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace platform::net {

// One run of a share tool (gio, umount), driven by the process's signals: its output gathered as
// it comes, its questions (user, password) put to the user through ask as they appear, the
// outcome handed to done once it has ended. Nothing waits for the tool, which may take as long as
// the server it talks to.
class ShareToolRun : public QObject {
public:
    // Nothing for done when the user cancelled a question. The run belongs to receiver: done is
    // never called after receiver is gone.
    using Done = std::function<void(const std::optional<ShareResult>&)>;

    static void Start(const QString& program, const QStringList& arguments, QObject* receiver, AskCredential ask, Done done);

private:
    ShareToolRun(const QString& program, QObject* receiver, AskCredential ask, Done done);
    void read();
    void finished();
    void end(const std::optional<ShareResult>& outcome);

    QString m_program;
    QProcess m_process;
    QString m_output;
    QString m_asked;
    AskCredential m_ask;
    Done m_done;
    bool m_ended = false;
};

} // namespace platform::net
