#include "mail/engine/cTopResponse.h"

#include <utility>

namespace {

// A status line longer than this is kept only this long; servers answer in a few dozen bytes.
constexpr qsizetype maxStatusLine = 512;

// The header fields the mail list shows, the spam rule judges and the message is known by.
bool isWantedField(QByteArrayView line)
{
    static const char* const names[] = {"from", "to", "cc", "bcc", "subject", "date", "message-id"};
    const qsizetype colon = line.indexOf(':');
    if (colon <= 0)
        return false;
    const QByteArrayView name = line.first(colon).trimmed();
    for (const char* wanted : names) {
        if (name.size() == qsizetype(qstrlen(wanted)) && qstrnicmp(name.data(), wanted, name.size()) == 0)
            return true;
    }
    return false;
}

// Where the line holding only "." ends in data (one past its LF), -1 when not in it. tail holds
// the bytes seen just before data, so the line is found across pieces. Line ends are found with
// a byte search: a check reads every byte of thousands of messages here.
qsizetype endOfResponse(QByteArrayView tail, QByteArrayView data)
{
    static constexpr QByteArrayView marker("\n.\r\n");
    QByteArray edge = tail.toByteArray();
    edge.append(data.first(qMin<qsizetype>(data.size(), 3)));
    const qsizetype across = edge.indexOf(marker);
    if (across >= 0 && across < tail.size())
        return across + marker.size() - tail.size();
    for (qsizetype lf = data.indexOf('\n'); lf >= 0; lf = data.indexOf('\n', lf + 1)) {
        if (data.sliced(lf).startsWith(marker))
            return lf + marker.size();
    }
    return -1;
}

// A line sent as ".." + text stands for "." + text (RFC 1939 byte-stuffing).
QByteArray unstuffed(QByteArray text)
{
    text.replace("\r\n..", "\r\n.");
    if (text.startsWith(".."))
        text.remove(0, 1);
    return text;
}

} // namespace

void cTopResponse::Clear()
{
    *this = cTopResponse();
}

qsizetype cTopResponse::Feed(QByteArrayView data)
{
    qsizetype used = 0;
    if (m_phase == Phase::Status)
        used = feedStatus(data);
    if (m_phase == Phase::Lines)
        used += feedLines(data.sliced(used));
    return used;
}

qsizetype cTopResponse::feedStatus(QByteArrayView data)
{
    const qsizetype eol = data.indexOf('\n');
    const qsizetype used = eol < 0 ? data.size() : eol + 1;
    m_status.append(data.first(qMin(used, maxStatusLine - m_status.size())));
    if (eol < 0)
        return used;
    // A refused TOP (the message went away meanwhile) is its status line alone.
    m_refused = m_status.startsWith('-');
    m_garbled = !m_refused && !m_status.startsWith('+');
    m_phase = m_refused || m_garbled ? Phase::Done : Phase::Lines;
    m_tail = "\n";
    return used;
}

qsizetype cTopResponse::feedLines(QByteArrayView data)
{
    const qsizetype end = endOfResponse(m_tail, data);
    const QByteArrayView taken = end < 0 ? data : data.first(end);
    keep(taken);
    m_tail = (m_tail + taken.last(qMin<qsizetype>(taken.size(), 3)).toByteArray()).right(3);
    if (end >= 0)
        m_phase = Phase::Done;
    return taken.size();
}

void cTopResponse::keep(QByteArrayView bytes)
{
    if (m_cut) {
        scanLate(bytes);
        return;
    }
    const qsizetype room = Kept - m_text.size();
    m_text.append(bytes.first(qMin(room, bytes.size())));
    if (bytes.size() <= room)
        return;
    startCut();
    scanLate(bytes.sliced(room));
}

// The text outgrew Kept. Inside the header block the kept text gives up its last
// KeptLateFields bytes, and those are read again, with what follows, for the wanted fields.
void cTopResponse::startCut()
{
    m_cut = true;
    m_inHeader = !m_text.startsWith("\r\n") && !m_text.contains("\r\n\r\n");
    if (!m_inHeader)
        return;
    const qsizetype lastBreak = m_text.lastIndexOf("\r\n", Kept - KeptLateFields - 2);
    const qsizetype keptUpTo = lastBreak < 0 ? 0 : lastBreak + 2;
    const QByteArray reread = m_text.sliced(keptUpTo);
    m_text.truncate(keptUpTo);
    scanLate(reread);
}

void cTopResponse::scanLate(QByteArrayView bytes)
{
    while (m_inHeader && !bytes.isEmpty()) {
        const qsizetype eol = bytes.indexOf('\n');
        const QByteArrayView piece = eol < 0 ? bytes : bytes.first(eol + 1);
        m_lateLine.append(piece.first(qMin(piece.size(), KeptLateFields - m_lateLine.size())));
        bytes = bytes.sliced(piece.size());
        if (eol >= 0)
            takeLateLine();
    }
}

void cTopResponse::takeLateLine()
{
    QByteArray line = std::exchange(m_lateLine, {});
    if (line == "\r\n" || line == "\n") {
        m_inHeader = false;
        return;
    }
    const bool continuation = line.startsWith(' ') || line.startsWith('\t');
    m_lateLineKept = continuation ? m_lateLineKept : isWantedField(line);
    if (!m_lateLineKept)
        return;
    if (!line.endsWith('\n'))
        line += "\r\n";
    if (m_late.size() + line.size() <= KeptLateFields)
        m_late += line;
    else
        m_lateLineKept = false;
}

QByteArray cTopResponse::Text() const
{
    if (m_refused || m_garbled)
        return {};
    QByteArray text = m_text;
    if (!m_cut) {
        text.chop(3);
        return unstuffed(text);
    }
    // Whole lines only, and a header block that ends even when the cut fell inside it.
    const qsizetype lastBreak = text.lastIndexOf("\r\n");
    text.truncate(lastBreak < 0 ? 0 : lastBreak + 2);
    text += m_late;
    if (!text.contains("\r\n\r\n"))
        text += "\r\n";
    return unstuffed(text);
}
