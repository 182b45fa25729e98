#pragma once

#include "archiver/engine/cArchiveListing.h"
#include "common/Result.h"

#include <QString>

class ArcRunUi;

// What the windows ask of the driver of any kind that can be browsed: whether a file is its
// archive, the listing, and an extraction. The Common Archivers Library drivers and the ACE
// driver each answer in their own way.
class cUnpacker : public cArchiveListing {
public:
    // The kind's name in message titles: "ZIP".
    virtual QString KindName() const = 0;
    virtual bool CheckArchive(const QString& file) const = 0;

    // Reads the archive's listing. With a sink the entries go there in batches, and a false answer
    // stops the reading (which still succeeds); without one they stay in this listing. An archive
    // that cannot be opened is the error ArcError::CannotList with its path.
    common::Status List(const QString& file, Sink sink = {});
    // The listing as the driver's own member: the number of entries; an archive that cannot be
    // read shows "Can not open" in a box titled with the kind's name + " Message" and gives 0.
    qint16 SetArcFile(const QString& file);

    // Extracts the members list names (a pattern, or "@" + a list file) of archive below target by
    // a kind's extraction command. ui, when given, shows how far it is, may stop it between members
    // and every few MiB inside one (a member stopped halfway is removed), and answers passwords.
    virtual common::Status Extract(const QString& command, const QString& archive, const QString& target,
        const QString& list, ArcRunUi* ui) = 0;

protected:
    // Fills the listing, calling keepReading after each entry; false when the archive cannot be
    // opened.
    virtual bool readListing(const QString& file) = 0;
};
