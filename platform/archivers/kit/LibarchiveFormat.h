#pragma once

#include "platform/archivers/kit/ArcFormat.h"
#include "platform/archivers/kit/ArcSelection.h"
#include "platform/archivers/kit/ExtractTarget.h"

struct archive;
struct archive_entry;

namespace arckit {

class LibarchiveReader;

// Reading through libarchive: the kinds a library accepts are chosen by enableFormats().
// Listing walks the headers; extraction streams each chosen member into an ExtractTarget.
class LibarchiveFormat : public ArcFormat {
public:
    // Reads the headers as they are asked for; only the first is read on opening.
    std::unique_ptr<ArcMemberReader> openMembers(const QString& archive) override;
    std::optional<ArcListing> list(const QString& archive) override;

protected:
    virtual void enableFormats(struct archive* reader) const = 0;
    // The files the archive is read from, in order: the archive alone, or every volume of its set.
    virtual QStringList volumesOf(const QString& archive) const { return {archive}; }
    // Whether the reader, at its first member, reads a kind this library is for.
    virtual bool readsOwnKind(struct archive* reader, const QString& archive) const;
    // Extracts (target given) or tests (no target) the chosen members; an error code or 0.
    int extract(const QString& archive, const ArcSelection& selection, ExtractTarget* target, ArcOutput& output);
    // A command of switches: "-x" extract with folders, "-e" without, "-t" test, "-y" overwrite all
    // (and the further switches given, which change nothing); then archive, target folder and specs.
    int runSwitchCommand(const QByteArray& command, const QStringList& alsoAccepted, ArcOutput& output);
    // The usual end of a command: open the target, extract, report.
    int extractTo(const QString& archive, const ArcTargetAndSpecs& rest, ExtractTarget::Options options,
        ArcOutput& output);

    // Tried first for an encrypted member; then the user is asked.
    QByteArray m_password;

private:
    class Members;

    // A reader over the archive's files with the formats enabled, opened; null when it cannot be.
    std::unique_ptr<LibarchiveReader> open(const QString& archive);
    // libarchive asks again while the password is wrong: a few tries, then the member fails.
    static const char* passphrase(struct archive* reader, void* format);
    // The next header; the first one counts as broken when its kind is not ours.
    int nextHeader(LibarchiveReader& reader, struct archive_entry** header, bool first, const QString& archive) const;

    QByteArray m_reading;  // the member whose data is read
    int m_passwordTries = 0;
};

} // namespace arckit
