#pragma once

#include "platform/archivers/kit/ArcEntry.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QProcess;

namespace arckit {

// The 7z program (p7zip), for what libarchive cannot do with a 7z archive: AES-256 encrypted
// members and headers, read and written. The password goes to the program's standard input, never
// on its command line, where every user could read it. The program writes nothing to disk when it
// reads: members come out of its standard output, in the archive's order, and are placed by us.
class SevenZipProgram {
public:
    // The program's path; empty when it is not installed.
    static QString path();

    // A member as the program's technical listing tells it.
    struct Member {
        ArcEntry entry;
        QByteArray method;  // the coders, as "PPMD:o6:mem16 BCJ"
        quint32 mode = 0;  // POSIX mode, with the file type bits
        bool encrypted = false;
        bool link() const { return (mode & 0170000) == 0120000; }
    };
    enum class Outcome { Ok, WrongPassword, Failed };
    struct Listing {
        Outcome outcome = Outcome::Failed;
        QList<Member> members;
    };
    static Listing list(const QString& archive, const QByteArray& password);
    // Whether libarchive (3.6) unpacks members of that method ("LZMA2:24 BCJ") well: not Deflate64,
    // nor ARM64, nor PPMd behind a filter, which it reads wrong, nor BCJ2, whose streams it holds whole.
    static bool libarchiveUnpacks(const QByteArray& method);
    // Tests the first encrypted member with the password: whether the password opens it.
    static Outcome testPassword(const QString& archive, const QList<Member>& members, const QByteArray& password);

    // Streams every member's data, in the archive's order, from the program's standard output.
    class Stream {
    public:
        Stream(const QString& archive, const QByteArray& password);
        ~Stream();
        // Up to size bytes; 0 at the end, -1 when the program failed.
        qint64 read(char* data, qint64 size);
        // Whether the program ended well (after the last read).
        bool succeeded();

    private:
        std::unique_ptr<QProcess> m_process;
    };

    // Packs the files (names relative to base) into the archive, AES-256 with encrypted headers,
    // at a level from 0 to 9; an error code or 0.
    static int pack(const QString& archive, const QString& base, const QStringList& names, int level,
        const QByteArray& password);
};

} // namespace arckit
