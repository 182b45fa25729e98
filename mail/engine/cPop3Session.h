#pragma once

#include "mail/engine/MailAccount.h"
#include "mail/engine/cMailList.h"
#include "mail/engine/cTopResponse.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>

// The POP3 dialogue with one account: CAPA (and STLS where the account asks for it), USER, PASS,
// STAT, CAPA, UIDL, then TOP for every message
// (check) or DELE for every marked one (deletion), then QUIT. Deletions take effect only when the
// server confirms the QUIT. A server that offers PIPELINING is
// sent several TOP commands ahead, so a large mailbox is not read one round trip per message. It knows nothing of sockets or windows: the
// checking window feeds it what arrives and sends what it asks to send.
//
// Every message on the server is a row of its own, known within a check by its number. Between
// checks a row is found again by the server's unique id (UIDL), or by its key where the server
// offers none; the marks of the row stay. Rows of messages no longer on the server go when a check
// of their account completes.
class cPop3Session : public QObject {
    Q_OBJECT
public:
    enum State {
        Greeting = 0,
        UserSent = 1,
        PassSent = 2,
        StatSent = 3,
        TopSent = 4,
        DeleSent = 5,
        QuitSent = 6,
        Closed = 7,
        UidlSent = 8,
        CapaSent = 9,
        // TOP sent to make sure a message to delete by number is still the marked one.
        IdentitySent = 10,
        CapaAtConnect = 11,
        StlsSent = 12,
        // The server agreed to STLS; the connection is being secured.
        TlsStarting = 13,
    };

    // What one message may hold at most; a longer TOP response is cut and the message says so.
    static constexpr qsizetype KeptPerMessage = cTopResponse::Kept;
    // A STAT count beyond this is taken as this many messages.
    static constexpr int MaxMessages = 32767;
    // TOP commands sent ahead of their answers to a server that offers PIPELINING.
    static constexpr int TopsAhead = 16;

    cPop3Session(cMailList& mailList, QObject* parent = nullptr);

    // Starts the dialogue with one account: the server greeting comes next. deletions empty means
    // a check; otherwise those messages are deleted, found by their unique id where the server
    // lists it, and otherwise by their number from the last check once TOP shows that number
    // still holds the same text.
    // With security other than None the user name and password are sent only once OnEncrypted
    // was called.
    void Begin(const QString& server, const QString& user, const QString& password, int linesToDownload,
               const QList<cMailList::Message>& deletions = {}, Pop3Security security = Pop3Security::None);
    // A piece of what the server sent, as it arrived.
    void OnData(const QByteArray& chunk);
    // The connection is encrypted now: from the start, or after startTlsRequested.
    void OnEncrypted();
    // "&Next Account" and "&Cancel" while connected: say goodbye.
    void Quit();

    State state() const { return m_state; }
    void setState(State state) { m_state = state; }
    int count() const { return m_count; }
    // The message whose answer is awaited (check) or being deleted.
    int current() const { return m_current; }
    // The last command sent in this session's life, kept across accounts for the retry question.
    const QString& lastCommand() const { return m_lastCommand; }
    bool hasSentCommand() const { return !m_lastCommand.isEmpty(); }

    // The server confirmed the QUIT: the deletions it accepted have taken effect.
    bool Committed() const { return m_committed; }
    // The messages whose DELE the server accepted; deleted only when Committed.
    const QList<cMailList::Message>& Deleted() const { return m_deleted; }
    // Marked messages left alone: their number now holds another text, or is gone, and the
    // server lists no unique id that finds them.
    const QList<cMailList::Message>& NotFound() const { return m_notFound; }

    // "PASS " followed by one "*" per character after the first five.
    static QString Masked(const QString& command);

signals:
    // A command line to send, CR LF included.
    void sendLine(const QByteArray& line);
    void commandSent(const QString& maskedCommand);
    void progress(int value, int maximum);
    // The connection must be closed now.
    void closeRequested();
    // A refusal other than of the user name or password; the window shows it.
    void pop3Error(const QString& reply);
    // The server agreed to STLS: the connection is to be secured now, and OnEncrypted called.
    void startTlsRequested();
    // The server of an account without security offers STLS.
    void stlsOffered();
    // The account's security cannot be had on this connection; nothing of the login was sent. The
    // connection is to be closed, and the window shows the text.
    void securityRefused(const QString& text);

private:
    void send(const QString& command);
    void sendQuit();
    void onReply(const QByteArray& line);
    void afterGreeting();
    void afterConnectCapabilities();
    void sendLogin();
    bool loginAllowed();
    void refuseSecurity(const QString& text);
    void onStat(const QByteArray& line);
    void requestUids();
    void onListingLine(const QByteArray& line);
    void onCapability(const QByteArray& line);
    void onUid(const QByteArray& line);
    void afterListing();
    void forgetSharedUids();
    void afterUidl();
    void sendTops();
    void onTopData(QByteArrayView& rest);
    void startDeletions();
    void deleteCurrent();
    void onIdentity();
    void onDeleted();
    void nextDeletion();
    void finishTop();
    void takeMessage(const cMailList::Message& message);
    void rememberEarlierRows();
    void forgetVanishedRows();

    cMailList& m_mailList;
    State m_state = Closed;
    QString m_server;
    QString m_user;
    QString m_password;
    int m_lines = 20;
    QList<cMailList::Message> m_deletions;
    Pop3Security m_security = Pop3Security::None;
    bool m_encrypted = false;
    bool m_offersStls = false;
    // A marked message and its number in this session; checked first when found by number alone.
    struct Deletion {
        int number;
        cMailList::Message message;
        bool checkFirst;
    };
    QList<Deletion> m_toDelete;
    QList<cMailList::Message> m_deleted;
    QList<cMailList::Message> m_notFound;
    bool m_committed = false;
    int m_count = 0;
    int m_current = 0;
    QString m_lastCommand;

    QByteArray m_line; // a reply line being collected
    bool m_lineCut = false;
    bool m_inListing = false; // between the "+OK" and the "." of a CAPA or UIDL answer
    bool m_pipelining = false;
    int m_topsSent = 0;
    int m_topsOwed = 0; // answers to TOP still to come after QUIT was sent
    QList<QString> m_uids; // by message number; empty when the server offers no UIDL
    cTopResponse m_response;

    // The rows of this account from earlier checks not yet found again in this one.
    QHash<QString, cMailList::Message> m_earlierByUid;
    QHash<QString, QList<cMailList::Message>> m_earlierByKey;
};
