/*
 * Turns one TOP response into a cMessage. CreateFromText splits the header block from the body at
 * the first empty line, decodes both, then has takeHeaders walk the header lines, join folded
 * continuations and store each known field through the headerFields table of member pointers and
 * Take modes. Key then names the message by server and Message-ID, or by a digest of its header
 * block when there is no Message-ID.
 */
#include "mail/engine/cMessage.h"

#include "mail/engine/mMimeText.h"

#include <QCryptographicHash>
#include <QList>

#include <utility>

namespace {

// Replace keeps the last value as plain text; Append adds each decoded value with its trailing
// space, so repeated headers pile up; Trimmed keeps the last decoded value without outer blanks;
// Date also fills SentAt.
enum class Take { Replace, Append, Trimmed, Date };

} // namespace

// The member pointer lets one table fill every kept field through the same code.
struct cMessage::HeaderField {
    const char* name;
    QString cMessage::*field;
    Take take;
};

namespace {

using HeaderField = cMessage::HeaderField;

// Names are lower case and matched without regard to case; a header not in the table is not kept.
const HeaderField headerFields[] = {
    {"from", &cMessage::From, Take::Trimmed},
    {"to", &cMessage::MessageTo, Take::Append},
    {"cc", &cMessage::CC, Take::Append},
    {"bcc", &cMessage::BCC, Take::Append},
    {"reply-to", &cMessage::ReplyTo, Take::Append},
    {"subject", &cMessage::Subject, Take::Append},
    {"date", &cMessage::SendDate, Take::Date},
    {"sender", &cMessage::Sender, Take::Replace},
    {"return-path", &cMessage::ReturnPath, Take::Replace},
    {"received", &cMessage::Received, Take::Replace},
    {"message-id", &cMessage::MessageID, Take::Replace},
    {"in-reply-to", &cMessage::InReplyTo, Take::Replace},
    {"references", &cMessage::References, Take::Replace},
    {"keywords", &cMessage::Keywords, Take::Replace},
    {"comments", &cMessage::Comments, Take::Replace},
    {"encrypted", &cMessage::Encrypted, Take::Replace},
};

const HeaderField* fieldNamed(QByteArrayView name)
{
    for (const HeaderField& f : headerFields) {
        // The length test comes first because qstrnicmp compares only the given count: without it,
        // a header named "t" would match "to".
        if (name.size() == qsizetype(qstrlen(f.name)) && qstrnicmp(name.data(), f.name, name.size()) == 0)
            return &f;
    }
    return nullptr;
}

bool isAddressHeader(const QString& name)
{
    static const QStringList names{"from", "to", "cc", "bcc", "reply-to"};
    return names.contains(name);
}

// The physical lines of a header block, without their CR LF.
template <typename Visit>
void forEachLine(QByteArrayView block, Visit visit)
{
    while (!block.isEmpty()) {
        // Lines end at LF with an optional CR before it; a last line without LF is still visited.
        const qsizetype eol = block.indexOf('\n');
        QByteArrayView line = eol < 0 ? block : block.first(eol);
        block = eol < 0 ? QByteArrayView() : block.sliced(eol + 1);
        if (line.endsWith('\r'))
            line.chop(1);
        visit(line);
    }
}

QByteArray withBlanksForTabs(QByteArrayView text)
{
    QByteArray out = text.toByteArray();
    // Tabs in folded values become single blanks.
    out.replace('\t', ' ');
    return out;
}

} // namespace

void cMessage::CreateFromText(const QByteArray& text)
{
    // Servers send a message that has no body as its header block alone, without the empty line.
    const qsizetype blank = text.indexOf("\r\n\r\n");
    QByteArray headers = blank < 0 ? text : text.left(blank);
    // With no empty line, a trailing CR LF is dropped so the header block, and so its digest, does
    // not carry it.
    if (blank < 0 && headers.endsWith("\r\n"))
        headers.chop(2);
    if (!headers.isEmpty()) {
        Headers = mMimeText::ToText(headers);
        if (blank >= 0)
            MessageBody = mMimeText::IndexOfNoCase(text, "content-type:") >= 0 ? DecodeMessage(text)
                                                                               : mMimeText::ToText(text.mid(blank + 4));
        takeHeaders(headers);
    }
    // Only a message without a Message-ID is known by its header block.
    if (MessageID.isEmpty())
        m_headerDigest = QCryptographicHash::hash(headers, QCryptographicHash::Sha1).toHex();
}

// Header lines with their folded continuations joined: a line that begins with a blank continues
// the one before, even when it holds a ":". Lines of headers we do not keep are skipped whole.
void cMessage::takeHeaders(QByteArrayView headers)
{
    const HeaderField* field = nullptr;
    QByteArray value;
    bool first = true;
    forEachLine(headers, [&](QByteArrayView line) {
        // The very first line is never a continuation, even when it begins with a blank;
        // continuations of a header not kept are dropped.
        if (!std::exchange(first, false) && (line.startsWith(' ') || line.startsWith('\t'))) {
            if (field)
                value += withBlanksForTabs(line);
            return;
        }
        // A new header line flushes the value gathered for the field before it.
        if (field)
            takeHeader(*field, value.trimmed());
        const qsizetype colon = line.indexOf(':');
        // A line whose colon is missing or comes first names no field, so it and its continuations
        // are skipped.
        field = colon > 0 ? fieldNamed(line.first(colon).trimmed()) : nullptr;
        if (field)
            value = withBlanksForTabs(line.sliced(colon + 1));
    });
    // The last header has no following line to flush it, so it is flushed here.
    if (field)
        takeHeader(*field, value.trimmed());
}

void cMessage::takeHeader(const HeaderField& f, const QByteArray& value)
{
    QString& target = this->*(f.field);
    // The name steers DecodeHeader's special handling of dates and address headers.
    const QString name = QString::fromLatin1(f.name);
    switch (f.take) {
    case Take::Replace: target = mMimeText::ToText(value); break;
    case Take::Append: target += DecodeHeader(value, name); break;
    case Take::Trimmed: target = DecodeHeader(value, name).trimmed(); break;
    case Take::Date: target = mMimeText::ConvertDate(mMimeText::DecodeEncodedWords(value), &SentAt); break;
    }
}

QString cMessage::DecodeHeader(const QByteArray& value, const QString& name)
{
    QByteArray joined = value;
    // Removes any CR LF left inside the value, since callers other than takeHeaders may pass
    // folded text.
    joined.replace("\r\n", "");
    if (name == QLatin1String("date"))
        return mMimeText::ConvertDate(mMimeText::DecodeEncodedWords(joined));
    QString decoded = mMimeText::DecodeEncodedWords(joined);
    // Quotes are stripped from address headers only.
    if (isAddressHeader(name))
        decoded.remove('"');
    // The trailing blank keeps Append values apart when a header repeats.
    return decoded + ' ';
}

QString cMessage::DecodeMessage(const QByteArray& text)
{
    return mMimeText::DecodeParts(text);
}

QString cMessage::Key() const
{
    // Server and Message-ID are joined with no separator between them.
    if (!MessageID.isEmpty())
        return Server + MessageID;
    return Server + QStringLiteral("<no-id:") + QString::fromLatin1(m_headerDigest) + '>';
}
