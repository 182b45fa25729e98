#pragma once

#include <QByteArray>
#include <QByteArrayView>

// One TOP response as it arrives in pieces: its status line, then the message lines up to the
// line holding only ".". At most Kept bytes of the text are kept. When the cut falls inside the
// header block, the header lines that follow are still read, and those the mail list and the
// spam rule need (sender, recipients, subject, date, Message-ID) are kept in a room of their own,
// so a header of thousands of Received lines cannot hide its sender and subject.
class cTopResponse {
public:
    // What one message may hold at most, header fields read past the cut included.
    static constexpr qsizetype Kept = 64 * 1024;
    // The part of Kept given to header fields read past the cut.
    static constexpr qsizetype KeptLateFields = 8 * 1024;

    void Clear();
    // Reads the response from the start of data; answers how many bytes belong to it (all of data
    // until the response is complete).
    qsizetype Feed(QByteArrayView data);

    bool Complete() const { return m_phase == Phase::Done; }
    // The server answered "-ERR": there is no text.
    bool Refused() const { return m_refused; }
    // The status line is neither "+OK" nor "-ERR": the server and this reader no longer agree
    // where an answer begins (a "." line it did not stuff ended the one before early).
    bool Garbled() const { return m_garbled; }
    const QByteArray& StatusLine() const { return m_status; }
    // The text was longer than Kept and was cut.
    bool Cut() const { return m_cut; }
    // The message text: status line and final dot removed, byte-stuffing undone. A cut text ends
    // with whole lines and, when the cut fell in the header block, with the late fields and the
    // empty line that ends the header block.
    QByteArray Text() const;

private:
    enum class Phase { Status, Lines, Done };

    qsizetype feedStatus(QByteArrayView data);
    qsizetype feedLines(QByteArrayView data);
    void keep(QByteArrayView bytes);
    void startCut();
    void scanLate(QByteArrayView bytes);
    void takeLateLine();

    Phase m_phase = Phase::Status;
    bool m_refused = false;
    bool m_garbled = false;
    bool m_cut = false;
    QByteArray m_status;  // the status line so far, kept short
    QByteArray m_text;    // the text kept so far
    QByteArray m_tail;    // the last bytes seen, to find the final dot across pieces

    // Past a cut inside the header block: the line being read and the wanted lines found.
    bool m_inHeader = false;
    bool m_lateLineKept = false; // the last complete header line was a wanted one
    QByteArray m_lateLine;
    QByteArray m_late;
};
