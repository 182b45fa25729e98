#pragma once

#include "ftp/engine/SftpConnectionParams.h"
#include "ftp/engine/SshKeyLoader.h"

#include "common/Result.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <libssh/libssh.h>

class SshTransport;

// Logs on as OpenSSH users expect, each way only when the server offers it: the keys of a
// running ssh-agent, then the key files (the site's own, else ~/.ssh/id_ed25519, id_ecdsa,
// id_rsa; a key the server would not take is never decrypted), asking for a passphrase up to
// three times, then keyboard-interactive and password with the site's password (asked for when
// it has none). Each libssh call that has to wait for the server is made again on the next
// Activity of the transport.
class SshAuthentication : public QObject {
    Q_OBJECT
public:
    SshAuthentication(SshTransport& transport, const SftpConnectionParams& params, QObject* parent = nullptr);

    void Start();
    // The transport's socket had something.
    void Step();
    void AnswerPassphrase(bool given, const QString& passphrase);
    void AnswerPassword(bool given, const QString& password);

    static constexpr int kPassphraseTries = 3;

signals:
    void PassphraseNeeded(const QString& keyFile, int attempt);
    void PasswordNeeded(const QString& user);
    // method: "none", "agent", "publickey", "keyboard-interactive" or "password".
    void Succeeded(const QString& method);
    void Failed(const common::Error& error);

private:
    enum class State { Idle, None, Agent, KeyLooking, KeyOffer, KeyLoading, KeyAsking, KeyAuth, PasswordAsking, KbdInt, Password, Done };

    void stepNone();
    void stepAgent();
    void stepKeyOffer();
    void stepKeyAuth();
    void stepKbdInt();
    void stepPassword();
    void startKeys();
    void nextKey();
    void keyLooked(const SshKeyLoader::Found& found);
    void keyLoaded(const SshKeyLoader::Loaded& loaded);
    void startKbdInt();
    void startPassword();
    // The password methods need the password; asked once when the site has none.
    void withPassword(State then);
    void answerPrompts();
    // An auth call's result that is neither "again" nor success: a broken connection ends here.
    bool broken(int rc);
    void succeed(const QString& method);
    void fail();
    QStringList keyFiles() const;
    QString methodsText() const;

    SshTransport& m_transport;
    const SftpConnectionParams& m_params;
    SshKeyLoader m_loader;
    State m_state = State::Idle;
    State m_afterPassword = State::Idle;
    int m_methods = 0;
    QStringList m_keys;
    int m_keyIndex = 0;
    QString m_keyPath;
    SshKeyLoader::Key m_publicKey;
    SshKeyLoader::Key m_privateKey;
    int m_passphraseTries = 0;
    QString m_password;
    bool m_passwordAsked = false;
    int m_kbdRounds = 0;
    // The key whose passphrase was wrong each time, when no other way succeeded.
    QString m_refusedKey;
};
