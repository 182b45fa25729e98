#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

// One message as the checking window fetched it with TOP: its header block, the decoded text of
// its first lines, the header fields the list shows and the spam rule judges, and the user's marks.
class cMessage {
public:
    // Fills the message from one TOP response (status line and final dot removed). A text without
    // an empty line is a header block alone, as servers send messages that have no body.
    void CreateFromText(const QByteArray& text);
    void CreateFromText(const QString& text) { CreateFromText(text.toUtf8()); }

    // One header value, decoded for the lower-case header name; ends with a space.
    static QString DecodeHeader(const QByteArray& value, const QString& name);
    // The decoded text parts of a MIME message.
    static QString DecodeMessage(const QByteArray& text);

    // Server + Message-ID; a message without a Message-ID is named by a digest of its header block
    // instead. The key finds a message again in the next check of a server that has no unique ids;
    // two messages may share it (the same Message-ID, identical header blocks) and are still two.
    QString Key() const;

    QString Headers;
    QString MessageBody;
    QString From;
    QString MessageTo;
    QString CC;
    QString BCC;
    QString ReplyTo;
    QString Subject;
    QString SendDate;
    QString Sender;
    QString ReturnPath;
    QString Received;
    QString MessageID;
    QString InReplyTo;
    QString References;
    QString Keywords;
    QString Comments;
    QString Encrypted;
    QString Server;
    // The account's user name on Server.
    QString User;
    // The server's unique id of the message (UIDL); empty when the server offers none.
    QString Uid;
    qint32 Index = 0;
    bool Read = false;
    bool Spam = false;
    bool Delete = false;

    // One header field a message keeps, and how (the table of them is the message's own).
    struct HeaderField;

    // The sender's date as a moment, for sorting the list; invalid when the date was unreadable.
    QDateTime SentAt;
    // The server sent more than the checking window keeps of one message; the text was cut.
    bool Truncated = false;

private:
    void takeHeaders(QByteArrayView headers);
    void takeHeader(const HeaderField& field, const QByteArray& value);

    QByteArray m_headerDigest;
};
