/*
 * Asks the user the questions of an SFTP log-on through modal boxes and hands the answers back to
 * the session's Sftp engine. Connect wires each question signal to a handler that queues the box
 * on context's event loop, so the box opens only after the emitting call has returned. An answer
 * is delivered only if the session still exists, which a QPointer tracks.
 */
#include "ftp/SftpQuestions.h"

#include "common/boxara/Boxara.h"
#include "ftp/SftpTexts.h"
#include "ftp/engine/SftpSiteSession.h"
#include "platform/prompt/Prompt.h"

#include <QPointer>

namespace SftpQuestions {

bool AcceptHostKey(const SftpHostKey& key)
{
    // Only "&Yes" consents; "&No" and a closed box do not.
    return Boxara::instance().Show(SftpTexts::HostKeyQuestion(key), QStringLiteral("Host key"), QStringLiteral("&Yes"),
                                   QStringLiteral("&No")) == 0;
}

std::optional<QString> Passphrase(const QString& keyFile, int attempt)
{
    // The empty default and the final flag pass straight to InputBox; attempt changes only the
    // question's wording.
    return platform::InputBox(SftpTexts::PassphraseQuestion(keyFile, attempt), QStringLiteral("Passphrase"), {}, true);
}

std::optional<QString> Password(const QString& user, const QString& host)
{
    return platform::InputBox(SftpTexts::PasswordQuestion(user, host), QStringLiteral("Password"), {}, true);
}

void Connect(SftpSiteSession& session, QObject* context)
{
    // The session may be destroyed before a queued question runs; the QPointer then reads null and
    // the answer is dropped.
    QPointer<SftpSiteSession> asked(&session);
    // Each question is queued on context rather than run inside the signal, so the modal box never
    // opens from within the engine's own call.
    auto later = [context](std::function<void()> question) {
        QMetaObject::invokeMethod(context, std::move(question), Qt::QueuedConnection);
    };
    QObject::connect(&session, &SftpSiteSession::HostKeyUnknown, context, [asked, later](const SftpHostKey& key) {
        later([asked, key] {
            const bool accept = AcceptHostKey(key);
            if (asked)
                asked->Sftp().AnswerHostKey(accept);
        });
    });
    QObject::connect(&session, &SftpSiteSession::PassphraseNeeded, context,
                     [asked, later](const QString& keyFile, int attempt) {
                         later([asked, keyFile, attempt] {
                             const std::optional<QString> answer = Passphrase(keyFile, attempt);
                             if (asked)
                                 asked->Sftp().AnswerPassphrase(answer.has_value(), answer.value_or(QString()));
                         });
                     });
    QObject::connect(&session, &SftpSiteSession::PasswordNeeded, context, [asked, later](const QString& user) {
        later([asked, user] {
            // The host is read from the session's parameters when the box opens; if the session is
            // gone, an empty host is shown and the answer is discarded.
            const std::optional<QString> answer = Password(user, asked ? asked->Params().Host : QString());
            if (asked)
                asked->Sftp().AnswerPassword(answer.has_value(), answer.value_or(QString()));
        });
    });
}

} // namespace SftpQuestions
