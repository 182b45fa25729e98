#pragma once

#include "platform/archivers/kit/ArcOutput.h"
#include "platform/archivers/kit/TargetFolder.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <ctime>
#include <functional>
#include <optional>

namespace arckit {

// Writes members below one target folder and nothing anywhere else: absolute names, ".."
// and links that lead out are refused, no existing link is followed, a member that does not
// fit in the free space is not started, and a full disk mid-write removes the partial file.
class ExtractTarget {
public:
    struct Options {
        bool junkPaths = false;   // drop the member's folders
        bool overwrite = false;   // replace existing files
    };
    // Reads up to size bytes of the member; 0 at its end, -1 on failure (code in readError).
    using Reader = std::function<qint64(char* data, qint64 size)>;

    ExtractTarget(const QString& root, Options options, ArcOutput* output = nullptr);

    // Creates the target folder; an error code when it cannot be made or written.
    int begin();

    void makeFolder(const QByteArray& memberName);
    // size is the member's declared size (-1 when the archive does not tell): a member that
    // ends at another size is damaged and not kept. Runs of zeros are left as holes.
    void writeFile(const QByteArray& memberName, qint64 size, quint32 mode, std::time_t mtime,
        const Reader& read, const std::function<int()>& readError);
    // Moves a file another program unpacked (on the same file system) into the member's place.
    void adoptFile(const QByteArray& memberName, const QByteArray& stagedPath, std::time_t mtime);
    void makeSymlink(const QByteArray& memberName, const QByteArray& linkTarget);
    void makeHardlink(const QByteArray& memberName, const QByteArray& existingMember);
    // Checks the links made once more, now that every member is in place (a later link can make
    // an earlier one lead out), removes those that do, and answers result().
    int finish();

    // How far the command is, for the progress handler: done() of total (by default the bytes
    // written of 0, an unknown total).
    void setMeasure(std::function<qint64()> done, qint64 total);
    // Tells the progress handler about the member at hand; when it asks to stop, the run fails
    // with the cancel code and the answer is false.
    bool keepGoing(const QByteArray& memberName);

    // Whether a member of that size fits in the target's free space.
    bool fits(const QByteArray& memberName, qint64 size) const;
    QByteArray root() const { return m_root; }

    // The first error met (0 when none); stopped() after a full disk or a cancel.
    int result() const { return m_result; }
    bool stopped() const { return m_stopped; }
    void fail(int code, bool stop = false);
    int written() const { return m_written; }

private:
    // Where a member goes below the root, or nullopt when its name is unsafe.
    std::optional<QByteArray> place(const QByteArray& memberName) const;
    // The member's folder, made as needed; fails the member (and answers no folder) when a
    // name on the way is a link or cannot be made.
    std::optional<TargetFolder::Parent> parentFor(const QByteArray& relative);
    bool enoughSpace(int folder, qint64 size) const;
    int copyData(int fd, const QByteArray& memberName, qint64 size, const Reader& read,
        const std::function<int()>& readError);
    bool prepareSlot(const TargetFolder::Parent& parent);
    void done(const QByteArray& memberName);

    QByteArray m_root;  // ends with "/"
    TargetFolder m_folder;
    Options m_options;
    ArcOutput* m_output;
    QList<QByteArray> m_links;  // the links made, relative to the root
    int m_result = 0;
    bool m_stopped = false;
    int m_written = 0;
    qint64 m_bytes = 0;  // written by this run
    std::function<qint64()> m_done;
    qint64 m_total = 0;
};

// In a name that is text in the system's encoding "\" is a folder separator (DOS packers write
// it); in bytes that fit no encoding of ours it may be the second byte of a double-byte
// character (Shift-JIS, Big5) and stays part of the name.
bool backslashSeparates(const QByteArray& name);
// Member names use "/" or "\" (in names that are text); unsafe when absolute, with a drive, or
// climbing with "..".
std::optional<QByteArray> safeRelativeName(const QByteArray& memberName);

} // namespace arckit
