#include "mail/engine/cPop3Session.h"

#include <QSet>

namespace {

// A reply line longer than this is kept only this long; servers answer in a few dozen bytes.
constexpr qsizetype maxReplyLine = 4096;

// The whole number a text starts with, 0 when none.
qint64 leadingNumber(QByteArrayView text)
{
    qint64 value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            break;
        value = qMin<qint64>(value * 10 + (c - '0'), 1LL << 40);
    }
    return value;
}

} // namespace

cPop3Session::cPop3Session(cMailList& mailList, QObject* parent)
    : QObject(parent), m_mailList(mailList)
{
}

void cPop3Session::Begin(const QString& server, const QString& user, const QString& password, int linesToDownload,
                         const QList<cMailList::Message>& deletions, Pop3Security security)
{
    m_security = security;
    m_encrypted = false;
    m_offersStls = false;
    m_server = server;
    m_user = user;
    m_password = password;
    m_lines = linesToDownload;
    m_deletions = deletions;
    m_toDelete.clear();
    m_deleted.clear();
    m_notFound.clear();
    m_committed = false;
    m_count = 0;
    m_current = 0;
    m_line.clear();
    m_lineCut = false;
    m_inListing = false;
    m_pipelining = false;
    m_topsSent = 0;
    m_topsOwed = 0;
    m_uids.clear();
    m_response.Clear();
    m_earlierByUid.clear();
    m_earlierByKey.clear();
    m_state = Greeting;
}

void cPop3Session::OnData(const QByteArray& chunk)
{
    QByteArrayView rest(chunk);
    // Whatever comes between the STLS answer and the handshake is no reply: it may be an injection
    // meant to be read as one once the connection is secure.
    while (!rest.isEmpty() && m_state != Closed && m_state != TlsStarting) {
        if (m_state == TopSent || m_state == IdentitySent || (m_state == QuitSent && m_topsOwed > 0)) {
            onTopData(rest);
            continue;
        }
        const qsizetype eol = rest.indexOf('\n');
        const qsizetype end = eol < 0 ? rest.size() : eol + 1;
        if (!m_lineCut) {
            m_line += rest.first(qMin(end, maxReplyLine - m_line.size()));
            m_lineCut = m_line.size() >= maxReplyLine;
        }
        rest = rest.sliced(end);
        if (eol < 0)
            return;
        const QByteArray line = m_line.trimmed();
        m_line.clear();
        m_lineCut = false;
        onReply(line);
    }
}

void cPop3Session::onTopData(QByteArrayView& rest)
{
    rest = rest.sliced(m_response.Feed(rest));
    if (!m_response.Complete())
        return;
    if (m_response.Garbled() && m_state != QuitSent) {
        // Nothing after this can be matched to its message number: the check stops here.
        m_state = Closed;
        emit closeRequested();
        emit pop3Error(QString::fromUtf8(m_response.StatusLine().trimmed()));
        return;
    }
    if (m_state == TopSent) {
        finishTop();
        return;
    }
    if (m_state == IdentitySent) {
        onIdentity();
        return;
    }
    // Answers to TOP commands sent before QUIT come first and are passed over.
    --m_topsOwed;
    m_response.Clear();
}

void cPop3Session::Quit()
{
    m_topsOwed = m_state == TopSent ? m_topsSent - m_current + 1 : m_state == IdentitySent ? 1 : 0;
    sendQuit();
}

QString cPop3Session::Masked(const QString& command)
{
    if (!command.startsWith(QLatin1String("PASS ")))
        return command;
    return QStringLiteral("PASS ") + QString(command.size() - 5, '*');
}

void cPop3Session::send(const QString& command)
{
    m_lastCommand = command;
    emit commandSent(Masked(command));
    emit sendLine(command.toUtf8() + "\r\n");
}

void cPop3Session::sendQuit()
{
    m_state = QuitSent;
    send(QStringLiteral("QUIT"));
}

void cPop3Session::OnEncrypted()
{
    m_encrypted = true;
    if (m_state == TlsStarting)
        sendLogin();
}

void cPop3Session::onReply(const QByteArray& line)
{
    if (m_state == UidlSent || m_state == CapaSent || m_state == CapaAtConnect) {
        onListingLine(line);
        return;
    }
    if (m_state == StlsSent && !line.startsWith('+')) {
        refuseSecurity(QStringLiteral("The server '%1' refused STLS: %2").arg(m_server, QString::fromUtf8(line)));
        return;
    }
    // After QUIT, the rest of an answer already on its way is no reply.
    if (m_state == QuitSent && !line.startsWith('+') && !line.startsWith('-'))
        return;
    if (!line.startsWith('+')) {
        const State refusedIn = m_state;
        emit closeRequested();
        // A refused user name or password is asked again through the login window instead.
        if (refusedIn != UserSent && refusedIn != PassSent)
            emit pop3Error(QString::fromUtf8(line));
        return;
    }
    switch (m_state) {
    case Greeting: afterGreeting(); break;
    case StlsSent:
        m_state = TlsStarting;
        emit startTlsRequested();
        break;
    case UserSent:
        if (!loginAllowed())
            return;
        m_state = PassSent;
        send(QStringLiteral("PASS ") + m_password);
        break;
    case PassSent:
        m_state = StatSent;
        send(QStringLiteral("STAT"));
        break;
    case StatSent: onStat(line); break;
    case DeleSent: onDeleted(); break;
    case QuitSent:
        m_committed = true;
        emit closeRequested();
        break;
    case TopSent:
    case IdentitySent:
    case UidlSent:
    case CapaSent:
    case CapaAtConnect:
    case TlsStarting:
    case Closed: break;
    }
}

// An account secured from the start logs in at once; the others ask what the server offers, which
// tells whether STLS is there.
void cPop3Session::afterGreeting()
{
    m_count = 0;
    m_current = 0;
    if (m_security == Pop3Security::SslTls) {
        sendLogin();
        return;
    }
    m_offersStls = false;
    m_state = CapaAtConnect;
    send(QStringLiteral("CAPA"));
}

void cPop3Session::afterConnectCapabilities()
{
    if (m_security == Pop3Security::Stls) {
        if (!m_offersStls) {
            refuseSecurity(QStringLiteral("The server '%1' does not offer STLS.").arg(m_server));
            return;
        }
        m_state = StlsSent;
        send(QStringLiteral("STLS"));
        return;
    }
    if (m_offersStls)
        emit stlsOffered();
    sendLogin();
}

void cPop3Session::sendLogin()
{
    if (!loginAllowed())
        return;
    m_state = UserSent;
    send(QStringLiteral("USER ") + m_user);
}

// The account's security is never given up: without encryption its login is not sent at all.
bool cPop3Session::loginAllowed()
{
    if (m_security == Pop3Security::None || m_encrypted)
        return true;
    refuseSecurity(QStringLiteral("The connection to '%1' is not encrypted.").arg(m_server));
    return false;
}

void cPop3Session::refuseSecurity(const QString& text)
{
    m_state = Closed;
    emit closeRequested();
    emit securityRefused(text + QStringLiteral("\r\nThe user name and password were not sent."));
}

void cPop3Session::onStat(const QByteArray& line)
{
    m_count = int(qMin<qint64>(leadingNumber(QByteArrayView(line).sliced(qMin<qsizetype>(4, line.size()))), MaxMessages));
    if (!m_deletions.isEmpty()) {
        const bool haveUids = std::any_of(m_deletions.cbegin(), m_deletions.cend(),
                                          [](const cMailList::Message& m) { return !m->Uid.isEmpty(); });
        if (haveUids)
            requestUids();
        else
            startDeletions();
        return;
    }
    rememberEarlierRows();
    if (m_count > 1) {
        m_state = CapaSent;
        send(QStringLiteral("CAPA"));
    } else if (m_count == 1) {
        requestUids();
    } else {
        afterUidl();
    }
}

void cPop3Session::requestUids()
{
    m_state = UidlSent;
    send(QStringLiteral("UIDL"));
}

// "+OK", then one line per capability or per message and a line holding ".". A server that
// refuses CAPA offers nothing beyond the basics; one that refuses UIDL has no unique ids, and its
// messages are known by number alone.
void cPop3Session::onListingLine(const QByteArray& line)
{
    if (!m_inListing) {
        m_inListing = line.startsWith('+');
        if (m_inListing && m_state == UidlSent)
            m_uids.resize(m_count + 1);
        if (!m_inListing)
            afterListing();
        return;
    }
    if (line == ".") {
        m_inListing = false;
        afterListing();
        return;
    }
    if (m_state == CapaSent)
        onCapability(line);
    else if (m_state == CapaAtConnect)
        m_offersStls = m_offersStls || line.compare("STLS", Qt::CaseInsensitive) == 0;
    else
        onUid(line);
}

void cPop3Session::onCapability(const QByteArray& line)
{
    if (line.compare("PIPELINING", Qt::CaseInsensitive) == 0)
        m_pipelining = true;
}

// RFC 1939: 1 to 70 characters from "!" to "~". Anything else (a line cut short among them) may
// equal another message's id, so it is not taken.
void cPop3Session::onUid(const QByteArray& line)
{
    const qsizetype blank = line.indexOf(' ');
    const qint64 number = leadingNumber(line);
    if (blank < 0 || number < 1 || number > m_count)
        return;
    const QByteArray uid = line.sliced(blank + 1).trimmed();
    const bool printable = std::all_of(uid.cbegin(), uid.cend(), [](char c) { return c >= '!' && c <= '~'; });
    if (!uid.isEmpty() && uid.size() <= 70 && printable)
        m_uids[number] = QString::fromLatin1(uid);
}

void cPop3Session::afterListing()
{
    if (m_state == CapaAtConnect) {
        afterConnectCapabilities();
        return;
    }
    if (m_state == CapaSent) {
        requestUids();
        return;
    }
    forgetSharedUids();
    afterUidl();
}

// An id the server gives to two messages tells neither apart: both are known by number instead.
void cPop3Session::forgetSharedUids()
{
    QHash<QString, int> uses;
    for (const QString& uid : std::as_const(m_uids))
        ++uses[uid];
    for (QString& uid : m_uids) {
        if (uses.value(uid) > 1)
            uid.clear();
    }
}

void cPop3Session::afterUidl()
{
    if (!m_deletions.isEmpty()) {
        startDeletions();
        return;
    }
    if (m_count <= 0) {
        forgetVanishedRows();
        sendQuit();
        return;
    }
    m_current = 1;
    m_topsSent = 0;
    m_state = TopSent;
    m_response.Clear();
    emit progress(0, m_count);
    sendTops();
}

// One TOP at a time, or up to TopsAhead answers outstanding where the server allows it. Those go
// in batches, once half of them have come: a server woken for every single command spends its
// time waking up.
void cPop3Session::sendTops()
{
    const int ahead = m_pipelining ? TopsAhead : 1;
    if (m_topsSent - m_current + 1 > ahead / 2)
        return;
    while (m_topsSent < m_count && m_topsSent - m_current + 1 < ahead) {
        ++m_topsSent;
        send(QStringLiteral("TOP %1 %2").arg(m_topsSent).arg(m_lines));
    }
}

// The numbers to delete, each once: by unique id where the row has one and the server listed it
// (a message deleted meanwhile by another program is not there any more). Otherwise by the last
// check's number, which another program may have shifted since: that number is read again first.
void cPop3Session::startDeletions()
{
    QHash<QString, int> numberOfUid;
    for (int n = 1; n < m_uids.size(); ++n) {
        if (!m_uids[n].isEmpty())
            numberOfUid.insert(m_uids[n], n);
    }
    QSet<int> chosen;
    for (const cMailList::Message& m : std::as_const(m_deletions)) {
        const bool byUid = !m->Uid.isEmpty() && !m_uids.isEmpty();
        const int number = byUid ? numberOfUid.value(m->Uid) : m->Index;
        if (number >= 1 && number <= m_count && !chosen.contains(number)) {
            chosen.insert(number);
            m_toDelete.append({number, m, !byUid});
        } else if (!byUid) {
            m_notFound.append(m);
        }
    }
    if (m_toDelete.isEmpty()) {
        sendQuit();
        return;
    }
    m_count = int(m_toDelete.size());
    m_current = 1;
    emit progress(0, m_count);
    deleteCurrent();
}

void cPop3Session::deleteCurrent()
{
    const Deletion& d = m_toDelete[m_current - 1];
    if (d.checkFirst) {
        m_state = IdentitySent;
        m_response.Clear();
        send(QStringLiteral("TOP %1 %2").arg(d.number).arg(m_lines));
        return;
    }
    m_state = DeleSent;
    send(QStringLiteral("DELE %1").arg(d.number));
}

// The number holds the marked message when it gives the same header block and the same first
// lines; anything else is another message, which is left alone.
void cPop3Session::onIdentity()
{
    const Deletion& d = m_toDelete[m_current - 1];
    cMessage now;
    now.CreateFromText(m_response.Text()); // a refused TOP has no text
    m_response.Clear();
    if (!now.Headers.isEmpty() && now.Headers == d.message->Headers && now.MessageBody == d.message->MessageBody) {
        m_state = DeleSent;
        send(QStringLiteral("DELE %1").arg(d.number));
        return;
    }
    m_notFound.append(d.message);
    nextDeletion();
}

void cPop3Session::onDeleted()
{
    m_deleted.append(m_toDelete[m_current - 1].message);
    nextDeletion();
}

void cPop3Session::nextDeletion()
{
    emit progress(m_current, m_count);
    if (m_current >= m_count) {
        sendQuit();
        return;
    }
    ++m_current;
    deleteCurrent();
}

void cPop3Session::finishTop()
{
    emit progress(m_current, m_count);
    if (!m_response.Refused()) {
        auto message = std::make_shared<cMessage>();
        message->Server = m_server;
        message->User = m_user;
        message->CreateFromText(m_response.Text());
        message->Index = m_current;
        message->Uid = m_uids.value(m_current);
        message->Truncated = m_response.Cut();
        takeMessage(message);
    }
    m_response.Clear();
    if (m_current >= m_count) {
        forgetVanishedRows();
        sendQuit();
        return;
    }
    ++m_current;
    sendTops();
}

// A row from an earlier check that is this message keeps its marks and takes the new number;
// otherwise the message is a new row.
void cPop3Session::takeMessage(const cMailList::Message& message)
{
    cMailList::Message earlier = m_earlierByUid.take(message->Uid);
    if (!earlier) {
        const auto sameKey = m_earlierByKey.find(message->Key());
        if (sameKey != m_earlierByKey.end() && !sameKey->isEmpty())
            earlier = sameKey->takeFirst();
    }
    if (!earlier) {
        m_mailList.Add(message);
        return;
    }
    earlier->Index = message->Index;
    earlier->Uid = message->Uid;
}

void cPop3Session::rememberEarlierRows()
{
    for (const cMailList::Message& m : m_mailList.Items()) {
        if (m->Server != m_server || m->User != m_user)
            continue;
        if (!m->Uid.isEmpty())
            m_earlierByUid.insert(m->Uid, m);
        else
            m_earlierByKey[m->Key()].append(m);
    }
}

void cPop3Session::forgetVanishedRows()
{
    QList<cMailList::Message> vanished = m_earlierByUid.values();
    for (const QList<cMailList::Message>& rows : std::as_const(m_earlierByKey))
        vanished += rows;
    m_mailList.Remove(vanished);
    m_earlierByUid.clear();
    m_earlierByKey.clear();
}
