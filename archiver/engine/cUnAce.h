#pragma once

#include "archiver/engine/cUnpacker.h"

#include <QString>

#include <memory>

namespace platform {
class ArchiverLibrary;
}
class ExtractionProgress;

// The ACE driver over UnAce: open, read header, process file. It has no command line: its
// extraction takes "-d" (keep the members' folders) or nothing for a command.
class cUnAce : public cUnpacker {
public:
    cUnAce();
    ~cUnAce() override;

    QString KindName() const override { return QStringLiteral("ACE"); }
    bool CheckArchive(const QString& file) const override;
    common::Status Extract(const QString& command, const QString& archive, const QString& target,
        const QString& list, ArcRunUi* ui) override;

    // Extracts the members chosen by sArcList ("@file", "*.*", "*.ext" or names), asking for a
    // password and telling a failure in its own boxes; the count, or -1 when the archive cannot be
    // opened (or the library lacks its calls).
    int ACEExtract(const QString& sArcFile, const QString& sArcDir, const QString& sArcList, bool bUseFolder);

    // The choice rule of ACEExtract for a prepared list and a member's full name.
    static bool IsChosen(const QString& list, const QString& fullName);

protected:
    bool readListing(const QString& file) override;

private:
    void* call(const char* name) const;
    // What stopped the extraction, if anything; count tells the members extracted.
    common::Status extract(const QString& archive, const QString& dir, const QString& list, bool useFolder,
        ArcRunUi& ui, int& count);
    common::Status extractAll(quint32 handle, const QString& dir, const QString& list, bool useFolder,
        ArcRunUi& ui, ExtractionProgress& progress, int& count);

    std::unique_ptr<platform::ArchiverLibrary> m_library;
};
