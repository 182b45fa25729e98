#pragma once

#include "platform/archivers/kit/LibarchiveFormat.h"

#include <zip.h>

namespace arckit {

// ZIP reading over libzip: listing, "-x" extraction (with or without folders), "-t" test and
// the "-l" text listing; encrypted members ask for their password. What libzip cannot read
// (a ZIP behind a stub, LZMA, XZ and Zstandard members, WinZip AES) is read through libarchive.
class ZipFormat : public LibarchiveFormat {
public:
    quint16 version() const override { return 100; }
    std::optional<ArcListing> list(const QString& archive) override;
    // Our own directory reader, not libarchive's header walk.
    std::unique_ptr<ArcMemberReader> openMembers(const QString& archive) override
    {
        return ArcFormat::openMembers(archive);
    }
    // A ZIP whose central directory opens; the members are not listed for it.
    bool check(const QString& archive) override;
    int run(const QByteArray& command, ArcOutput& output) override;

    static ArcEntry entryAt(zip_t* zip, zip_uint64_t index);

protected:
    void enableFormats(struct archive* reader) const override;

private:
    int extract(zip_t* zip, const ArcSelection& selection, ExtractTarget* target, ArcOutput& output);
    int extractMember(zip_t* zip, zip_uint64_t index, ExtractTarget* target, ArcOutput& output);
    zip_file_t* openMember(zip_t* zip, zip_uint64_t index, const QByteArray& name, ExtractTarget* target,
        bool& skipped);
    int printListing(const ArcListing& entries, ArcOutput& output);

    bool m_passwordProven = false;  // m_password has unpacked a member whole
    QByteArray m_doubted;           // a password that opened a member but did not unpack it
};

} // namespace arckit
