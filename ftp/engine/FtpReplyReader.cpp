/*
 * Collects bytes into lines of at most kMaxLine bytes. feed loops over the pending input while
 * m_busy guards against a handler feeding again, and take hands each finished line out, re-queuing
 * what is left when the handler added bytes.
 */
#include "ftp/engine/FtpReplyReader.h"

void FtpReplyReader::feed(const QByteArray& bytes, const Handler& handler)
{
    m_input += bytes;
    if (m_busy)
        return;
    m_busy = true;
    while (!m_input.isEmpty()) {
        // Bytes fed by a handler land in m_input and are picked up in the next round of this loop.
        const QByteArray input = std::move(m_input);
        m_input.clear();
        qsizetype start = 0;
        while (start < input.size())
            take(input, start, handler);
    }
    m_busy = false;
}

void FtpReplyReader::take(const QByteArray& input, qsizetype& start, const Handler& handler)
{
    const qsizetype feedAt = input.indexOf('\n', start);
    const qsizetype end = feedAt < 0 ? input.size() : feedAt + 1;
    // Once m_line holds kMaxLine bytes, take is 0 and the rest of the line is dropped.
    const qsizetype take = std::min(kMaxLine - m_line.size(), end - start);
    if (take > 0)
        m_line.append(input.constData() + start, take);
    if (take < end - start)
        m_overlong = true;
    start = end;
    if (feedAt < 0)
        return;
    // Example: a 10000-byte line keeps 8192 bytes and gets a line feed appended, so the handler
    // sees 8193 bytes ending in a line feed.
    if (m_overlong && !m_line.endsWith('\n'))
        m_line.append('\n');
    const QByteArray line = std::move(m_line);
    m_line.clear();
    m_overlong = false;
    handler(line);
    // Bytes the handler brought in come after what is left of this input.
    if (!m_input.isEmpty() && start < input.size()) {
        m_input.prepend(input.mid(start));
        start = input.size();
    }
}

void FtpReplyReader::clear()
{
    m_input.clear();
    m_line.clear();
    m_overlong = false;
}
