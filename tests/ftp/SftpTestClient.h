/*
 * Wraps an SftpSession the way the window drives it, for tests. The constructor connects the
 * session's signals to lambdas that record each operation's end status by id, answer the host key,
 * passphrase and password questions from the public fields, and keep the method detail reported at
 * the Authenticated stage. The answers are given inside the signal handlers, so acceptHostKey,
 * passphrases, password, keyFile and sshFolder must be set before logOn. logOn and list each start
 * an operation and then block in wait until its id shows up in ends.
 */
#pragma once

#include "ftp/engine/SftpSession.h"

#include "tests/support/WaitUntil.h"

#include <QDir>
#include <QList>
#include <QMap>

#include <optional>

namespace duopane::test {

// A session as the window drives it: commands given, their ends collected, the log-on's
// questions answered from scripted answers (and counted).
class SftpTestClient {
public:
    SftpTestClient()
    {
        // A second end with the same id overwrites the first; entries are never removed, so
        // waiting again on an ended id returns at once.
        QObject::connect(&session, &SftpSession::OperationEnded, [this](SftpOperationId id, const common::Status& s) {
            ends.insert(id, s);
        });
        QObject::connect(&session, &SftpSession::HostKeyUnknown, [this](const SftpHostKey& key) {
            hostKeys << key;
            session.AnswerHostKey(acceptHostKey);
        });
        QObject::connect(&session, &SftpSession::PassphraseNeeded, [this](const QString&, int attempt) {
            attempts << attempt;
            // Each question takes the first scripted passphrase; once the list is empty the answer
            // is "not given" with an empty string.
            const bool given = !passphrases.isEmpty();
            session.AnswerPassphrase(given, given ? passphrases.takeFirst() : QString());
        });
        QObject::connect(&session, &SftpSession::PasswordNeeded, [this](const QString&) {
            ++passwordQuestions;
            // An unset password answers "not given"; each question is counted either way.
            session.AnswerPassword(password.has_value(), password.value_or(QString()));
        });
        QObject::connect(&session, &SftpSession::StageReached, [this](SftpStage stage, const QString& detail) {
            if (stage == SftpStage::Authenticated)
                method = detail;
        });
    }

    // The status the operation ended with; an error "not ended" after the time allowed.
    common::Status wait(SftpOperationId id, int timeoutMs = 120000)
    {
        // Polls until the end signal has stored the id; after timeoutMs the result is Error{-1,
        // "not ended"}, and the operation may still end later.
        if (!waitUntil([&] { return ends.contains(id); }, timeoutMs))
            return common::Error{-1, QStringLiteral("not ended")};
        return ends.value(id);
    }

    common::Status logOn(quint16 port, const QString& folder, const QString& user)
    {
        SftpConnectionParams params;
        params.Host = QStringLiteral("127.0.0.1");
        params.RemotePort = port;
        params.UserName = user;
        params.RemoteFolder = folder;
        // Copied at call time, so changes made to keyFile or sshFolder after logOn do not affect
        // this log-on.
        params.KeyFile = keyFile;
        params.SshFolder = sshFolder;
        return wait(session.LogOn(params));
    }

    const cFTPList* list(const QString& key)
    {
        const common::Status status = wait(session.ListFolder(key));
        // A failed or unfinished listing gives nullptr instead of the session's listing.
        return status ? session.Listing(key) : nullptr;
    }

    static int indexOf(const cFTPList& list, const QString& name)
    {
        // A linear, case-sensitive search; -1 when no entry has exactly that name.
        for (int i = 0; i < list.FileNumb(); ++i) {
            if (list.FileName(i) == name)
                return i;
        }
        return -1;
    }

    SftpSession session;
    QMap<SftpOperationId, common::Status> ends;
    QList<SftpHostKey> hostKeys;
    bool acceptHostKey = true;
    QStringList passphrases;
    QList<int> attempts;
    std::optional<QString> password;
    int passwordQuestions = 0;
    QString method;
    QString keyFile;
    // Where known_hosts and the default keys are; empty: ~/.ssh.
    QString sshFolder;
};

} // namespace duopane::test
