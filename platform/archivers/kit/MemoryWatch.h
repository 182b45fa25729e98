#pragma once

#include <QtGlobal>

#include <chrono>

namespace arckit {

// How much resident memory a library's calls have taken since a member began. A crafted header
// can make a reader allocate and fill far more than the archive holds (a decoder's dictionary
// fills as it unpacks, call after call); the watch tells when that went beyond a ceiling no real
// archive comes near, so the run can end as damaged. Only growth inside the calls counts: what
// the caller builds between them (a growing listing) is not the library's.
//
// Reading the process's memory costs as much as a listing's call for one member, so a reading
// serves for a millisecond within and after calls, and for longer before one; growth that calls
// made after the last reading is counted at the next.
class MemoryWatch {
public:
    explicit MemoryWatch(qint64 ceiling) : m_ceiling(ceiling) {}

    // A member begins: what its calls take is counted from here.
    void restart() { m_taken = 0; }
    // A call into the library begins and ends.
    void enter();
    void leave();
    // True once the calls took more than the ceiling (the one going included); it stays true.
    bool exceeded();
    // The same from what was last read.
    bool exceededAsLastSeen() const;

    // The process's resident memory in bytes; 0 when it cannot be told.
    static qint64 resident();

private:
    // Reads the resident memory again when the last reading is older than maxAge; true if it did.
    bool sample(std::chrono::steady_clock::duration maxAge);

    qint64 m_ceiling;
    qint64 m_taken = 0;      // by the calls that ended since the restart, never below 0
    qint64 m_callStart = 0;  // resident memory when the call going began
    bool m_inside = false;
    bool m_overrun = false;
    qint64 m_sample = 0;
    std::chrono::steady_clock::time_point m_sampledAt;  // the epoch: never read
    bool m_unseen = false;   // a call ended after the last reading
};

} // namespace arckit
