#pragma once

#include <QString>

#include <dirent.h>
#include <functional>
#include <optional>

namespace platform {

// One entry of a folder as the find-first/find-next enumeration reports it.
struct FolderEntry {
    QString name;
    bool folder = false;        // a real folder (a symbolic link to one is linkedFolder instead)
    bool linkedFolder = false;  // never entered by walks, so a link cycle cannot trap them
    quint64 size = 0;           // of the file a link leads to; 0 for a dangling link
    bool link = false;          // a symbolic link
    quint64 ownSize = 0;        // the entry's own size: a link's is the length of what it names
    qint64 modified = 0;        // last write, seconds since 1970 UTC
};

// Reads a folder's entries one at a time, so a long listing can be done in pieces.
class FolderReader {
public:
    explicit FolderReader(const QString& folder);
    ~FolderReader();
    FolderReader(const FolderReader&) = delete;
    FolderReader& operator=(const FolderReader&) = delete;

    // False when the folder could not be opened; error() tells why.
    bool isOpen() const { return m_dir != nullptr; }
    int error() const { return m_error; }
    // The next entry except "." and ".."; false at the end (or when a read failed: error() is set).
    bool next(FolderEntry& entry);

private:
    DIR* m_dir = nullptr;
    int m_error = 0;
};

// One entry of the folder open as folderFd, looked at once (a symbolic link twice: itself and what it
// leads to). Safe to call from several threads on the same descriptor.
FolderEntry LookAtEntry(int folderFd, const char* name);

// Visits every entry of a folder except "." and "..", in the order the file system gives them,
// names decoded byte-exactly (FileName.h). False when the folder cannot be read.
bool ListFolder(const QString& folder, const std::function<void(const FolderEntry&)>& visit);

// One entry of a folder by its name; nothing when it does not exist.
std::optional<FolderEntry> ReadFolderEntry(const QString& folder, const QString& name);

// The find-first pattern rules: "*" any run, "?" one character, letters without regard to case;
// "*" and "*.*" match every name, and "name.*" also matches "name" without an extension.
bool MatchesPattern(const QString& name, const QString& pattern);

} // namespace platform
