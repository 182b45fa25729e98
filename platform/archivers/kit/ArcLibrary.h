/*
 * Declares the functions behind a library's exported calls and a macro that exports them as C
 * functions. ARCKIT_EXPORTS defines a function-local static object of type FORMAT, created on
 * first use, and one extern "C" function per call, named by pasting PREFIX before the call name;
 * the command call takes PREFIX alone. Each exported function forwards to the matching export
 * function and drops window handles and unused mode or flag arguments, so all state stays in the
 * export functions.
 */
#pragma once

#include "platform/archivers/ArchiverApi.h"
#include "platform/archivers/kit/ArcFormat.h"
#include "platform/archivers/kit/ArcProgress.h"

// The state behind one library's exported calls: modes, running flag and open archives.
namespace arckit {

// Runs command through format.run, writing into the caller's buffer of size bytes. Returns
// arcerr::AlreadyRunning while another call runs, arcerr::IllegalCommand for a null command, and
// otherwise the format's code.
int exportCommand(ArcFormat& format, const char* command, char* output, quint32 size);
// Returns 1 when the file opens as this format, otherwise 0; it also returns 0 while the library
// is busy.
int exportCheckArchive(ArcFormat& format, const char* file);
// Returns a new nonzero handle, or 0 when the library is busy, the name is null or the file is not
// of this format.
ArcHandle exportOpenArchive(ArcFormat& format, const char* file);
// wildcard is not used, so every member is listed. Returns 0 with the first member, -1 when there
// is none, and arcerr::NoHandle for an unknown handle.
int exportFindFirst(ArcHandle archive, const char* wildcard, ArcEntryRecord* entry);
// Returns arcerr::NoFindFirst until FindFirst has been called on the handle.
int exportFindNext(ArcHandle archive, ArcEntryRecord* entry);
// Drops the handle together with its reader and cached members; returns arcerr::NoHandle when the
// handle was not open.
int exportCloseArchive(ArcHandle archive);
// original chooses the original or packed size of the last filled entry. Returns -1 before any
// entry is filled or when the packed size is unknown.
int exportGetSizeEx(ArcHandle archive, bool original, std::int64_t* size);
// Gives the last filled entry's time in seconds since the epoch, or -1 when the archive keeps no
// time.
int exportGetWriteTimeEx(ArcHandle archive, std::int64_t* time);
int exportSetCursorMode(int mode);
int exportGetCursorMode();
int exportSetBackGroundMode(int mode);
int exportGetBackGroundMode();
// Returns 1 while a command, check or open call is in progress.
int exportGetRunning();
// Always returns 0.
int exportConfigDialog(char* options);

} // namespace arckit

// Keeps the exported names unmangled and visible, even when the library is built with hidden
// symbols by default.
#define ARCKIT_API extern "C" __attribute__((visibility("default")))

// Exports the Common Archivers Library calls under PREFIX for the format object FORMAT.
#define ARCKIT_EXPORTS(PREFIX, FORMAT)                                                      \
    static arckit::ArcFormat& arcFormat()                                                                 \
    {                                                                                                     \
        static FORMAT format;                                                                             \
        return format;                                                                                    \
    }                                                                                                     \
    ARCKIT_API int PREFIX(ArcWindow, const char* c, char* o, std::uint32_t s)                             \
    {                                                                                                     \
        return arckit::exportCommand(arcFormat(), c, o, s);                                               \
    }                                                                                                     \
    ARCKIT_API int PREFIX##CheckArchive(const char* f, int) { return arckit::exportCheckArchive(arcFormat(), f); } \
    ARCKIT_API ArcHandle PREFIX##OpenArchive(ArcWindow, const char* f, std::uint32_t)                     \
    {                                                                                                     \
        return arckit::exportOpenArchive(arcFormat(), f);                                                 \
    }                                                                                                     \
    ARCKIT_API int PREFIX##FindFirst(ArcHandle h, const char* w, ArcEntryRecord* e)                       \
    {                                                                                                     \
        return arckit::exportFindFirst(h, w, e);                                                          \
    }                                                                                                     \
    ARCKIT_API int PREFIX##FindNext(ArcHandle h, ArcEntryRecord* e) { return arckit::exportFindNext(h, e); } \
    ARCKIT_API int PREFIX##CloseArchive(ArcHandle h) { return arckit::exportCloseArchive(h); }            \
    ARCKIT_API int PREFIX##GetOriginalSizeEx(ArcHandle h, std::int64_t* s) { return arckit::exportGetSizeEx(h, true, s); } \
    ARCKIT_API int PREFIX##GetCompressedSizeEx(ArcHandle h, std::int64_t* s) { return arckit::exportGetSizeEx(h, false, s); } \
    ARCKIT_API int PREFIX##GetWriteTimeEx(ArcHandle h, std::int64_t* t) { return arckit::exportGetWriteTimeEx(h, t); } \
    ARCKIT_API std::uint16_t PREFIX##GetVersion() { return arcFormat().version(); }                       \
    ARCKIT_API int PREFIX##SetCursorMode(int m) { return arckit::exportSetCursorMode(m); }                \
    ARCKIT_API int PREFIX##GetCursorMode() { return arckit::exportGetCursorMode(); }                      \
    ARCKIT_API int PREFIX##SetBackGroundMode(int m) { return arckit::exportSetBackGroundMode(m); }        \
    ARCKIT_API int PREFIX##GetBackGroundMode() { return arckit::exportGetBackGroundMode(); }              \
    ARCKIT_API int PREFIX##GetRunning() { return arckit::exportGetRunning(); }                            \
    ARCKIT_API int PREFIX##ConfigDialog(ArcWindow, char* o, int) { return arckit::exportConfigDialog(o); } \
    ARCKIT_API int PREFIX##SetProgressHandler(ArcProgressFn h, void* c)                                   \
    {                                                                                                     \
        arckit::setProgressHandler(h, c);                                                                 \
        return 1;                                                                                         \
    }
