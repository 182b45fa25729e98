#pragma once

#include "platform/archivers/kit/LibarchiveFormat.h"
#include "platform/archivers/kit/PackOptions.h"
#include "platform/archivers/sevenzip32/SevenZipProgram.h"

namespace arckit {

// 7z archives: read over libarchive (LZMA, LZMA2, PPMd, BCJ, BCJ2, Deflate, BZip2) and written by
// its writer; what libarchive cannot decrypt (AES-256 members and headers) or unpack (Deflate64,
// ARM64, PPMd behind a filter) goes through the 7z program. Commands: "-x" extract with folders, "-e" without, "-t" test, "-y" overwrite all; then
// archive, target folder and specs. "-a -r -s -l6 [-p] archive base/ specs" packs (see
// PackOptions); with "-p" the password is asked and the archive is encrypted, headers too.
class SevenZipFormat : public LibarchiveFormat {
public:
    quint16 version() const override { return 100; }
    std::unique_ptr<ArcMemberReader> openMembers(const QString& archive) override;
    // A 7z whose headers are encrypted is one of ours before its password is known.
    bool check(const QString& archive) override;
    int run(const QByteArray& command, ArcOutput& output) override;

protected:
    void enableFormats(struct archive* reader) const override;

private:
    enum class Protection { Unreadable, None, Members, Headers };
    // What of the archive is encrypted (as far as libarchive tells without the password).
    Protection protectionOf(const QString& archive) const;
    // Whether libarchive unpacks every member's coders (the program, when installed, says which).
    bool libarchiveUnpacksAll(const QString& archive) const;
    // The listing through the program, the password asked until it opens the archive or the user
    // gives up; nullopt then (code tells why).
    std::optional<QList<SevenZipProgram::Member>> programListing(const QString& archive, int& code);
    // Asks for (or reuses) the password that opens the archive's encrypted members; an error code or 0.
    int provePassword(const QString& archive, const QList<SevenZipProgram::Member>& members);
    int extractThroughProgram(const QString& archive, const ArcTargetAndSpecs& rest, ExtractTarget::Options options,
        bool testOnly, ArcOutput& output);
    int create(const QString& archive, const ArcTargetAndSpecs& rest, const PackOptions& options, ArcOutput& output);

    QString m_provenFor;  // the archive m_password has opened
};

} // namespace arckit
