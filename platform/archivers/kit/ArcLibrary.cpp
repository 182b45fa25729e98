/*
 * Keeps the process-wide state behind a library's exported calls and implements those calls over
 * an ArcFormat. OpenArchive gives a handle to a member reader. FindFirst resets the cursor, and
 * FindFirst and FindNext then pull members one at a time through fill, caching them so that the
 * size and time queries can read the last filled entry. The command, check and open calls run
 * inside a RunningGuard, so a nested call is refused; the find and query calls do not use the
 * guard.
 */
#include "platform/archivers/kit/ArcLibrary.h"

#include <QFile>

#include <map>

namespace arckit {
namespace {

struct OpenArchive {
    std::unique_ptr<ArcMemberReader> members;  // null once every member is read
    ArcListing entries;                        // the members read so far
    qsizetype next = -1;                       // -1 until FindFirst
};

struct LibraryState {
    bool cursorMode = true;
    bool backgroundMode = false;
    bool running = false;
    ArcHandle lastHandle = 0;
    std::map<ArcHandle, OpenArchive> archives;
};

LibraryState& state()
{
    static LibraryState s;
    return s;
}

// Marks the library busy for one call; a nested call while busy is refused.
class RunningGuard {
public:
    // Only the guard that found the library idle clears the flag, so a refused nested call leaves
    // the outer call still marked as running.
    RunningGuard() : m_entered(!state().running) { state().running = true; }
    ~RunningGuard()
    {
        if (m_entered)
            state().running = false;
    }
    bool entered() const { return m_entered; }

private:
    bool m_entered;
};

// Returns 0 and fills entry, when one is given, with the member at next, then advances the cursor.
// Returns -1 before FindFirst or once the members are used up. A new member is read from the
// reader only when the cursor has reached the end of the cache.
int fill(OpenArchive& archive, ArcEntryRecord* entry)
{
    if (archive.next < 0)
        return -1;
    // Members are read as they are asked for: the caller may let events run between them.
    if (archive.next == archive.entries.size() && archive.members) {
        if (auto member = archive.members->next())
            archive.entries << *member;
        else
            archive.members.reset();
    }
    if (archive.next >= archive.entries.size())
        return -1;
    if (entry)
        *entry = toRecord(archive.entries[archive.next]);
    ++archive.next;
    return 0;
}

} // namespace

int exportCommand(ArcFormat& format, const char* command, char* output, quint32 size)
{
    ArcOutput out(output, size);
    RunningGuard guard;
    if (!guard.entered())
        return arcerr::AlreadyRunning;
    if (!command)
        return arcerr::IllegalCommand;
    const int code = format.run(QByteArray(command), out);
    out.finish();
    return code;
}

int exportCheckArchive(ArcFormat& format, const char* file)
{
    RunningGuard guard;
    // Yields 1 only when the library is idle, a file name is given and the format accepts the
    // file.
    return guard.entered() && file && format.check(QFile::decodeName(file)) ? 1 : 0;
}

ArcHandle exportOpenArchive(ArcFormat& format, const char* file)
{
    RunningGuard guard;
    if (!guard.entered() || !file)
        return 0;
    auto members = format.openMembers(QFile::decodeName(file));
    if (!members)
        return 0;
    LibraryState& s = state();
    // Handles start at 1 and skip 0, which is the failure value, and any handle still open,
    // including after lastHandle wraps around.
    do
        ++s.lastHandle;
    while (s.lastHandle == 0 || s.archives.count(s.lastHandle));
    s.archives[s.lastHandle] = OpenArchive {std::move(members), {}, -1};
    return s.lastHandle;
}

int exportFindFirst(ArcHandle archive, const char*, ArcEntryRecord* entry)
{
    auto it = state().archives.find(archive);
    if (it == state().archives.end())
        return arcerr::NoHandle;
    // FindFirst restarts at the first member; members already cached are reused rather than read
    // again.
    it->second.next = 0;
    return fill(it->second, entry);
}

int exportFindNext(ArcHandle archive, ArcEntryRecord* entry)
{
    auto it = state().archives.find(archive);
    if (it == state().archives.end())
        return arcerr::NoHandle;
    if (it->second.next < 0)
        return arcerr::NoFindFirst;
    return fill(it->second, entry);
}

int exportCloseArchive(ArcHandle archive)
{
    return state().archives.erase(archive) ? 0 : arcerr::NoHandle;
}

namespace {
// The entry FindFirst or FindNext filled last; null before the first.
const ArcEntry* lastFilled(ArcHandle archive)
{
    auto it = state().archives.find(archive);
    // next is the index just past the last filled entry, so a value of 0 or -1 means no entry has
    // been filled yet.
    if (it == state().archives.end() || it->second.next <= 0)
        return nullptr;
    return &it->second.entries[it->second.next - 1];
}
} // namespace

int exportGetSizeEx(ArcHandle archive, bool original, std::int64_t* size)
{
    const ArcEntry* entry = lastFilled(archive);
    // A packed size that the archive does not tell yields -1 rather than 0.
    if (!entry || !size || (!original && !entry->packedKnown))
        return -1;
    *size = std::int64_t(original ? entry->original : entry->packed);
    return 0;
}

int exportGetWriteTimeEx(ArcHandle archive, std::int64_t* time)
{
    const ArcEntry* entry = lastFilled(archive);
    if (!entry || !time || entry->mtime < 0)
        return -1;
    *time = std::int64_t(entry->mtime);
    return 0;
}

int exportSetCursorMode(int mode)
{
    // Both modes are only stored and reported back; 1 is returned for success.
    state().cursorMode = mode != 0;
    return 1;
}

int exportGetCursorMode()
{
    return state().cursorMode ? 1 : 0;
}

int exportSetBackGroundMode(int mode)
{
    state().backgroundMode = mode != 0;
    return 1;
}

int exportGetBackGroundMode()
{
    return state().backgroundMode ? 1 : 0;
}

int exportGetRunning()
{
    return state().running ? 1 : 0;
}

int exportConfigDialog(char*)
{
    // Our libraries have no settings of their own: the dialog is never accepted.
    return 0;
}

} // namespace arckit
