#pragma once

#include <QString>

#include <memory>

// An archive met as a member of another, opened from a private copy: the member is extracted into
// a private folder of the scratch folder (mArcExtract::ExtractMember), and that folder goes, links
// in it never followed, when this object does (with the window that shows the copy).
class cNestedArchive {
public:
    // Takes over the private folder of an extracted member when the member is an archive (by its
    // name or its first bytes); null otherwise, and for a file outside a private folder of temp.
    static std::unique_ptr<cNestedArchive> Adopt(const QString& extractedFile, const QString& tempFolder);
    ~cNestedArchive();
    cNestedArchive(const cNestedArchive&) = delete;
    cNestedArchive& operator=(const cNestedArchive&) = delete;

    QString Archive() const { return m_archive; }
    // The folder that goes with the copy.
    QString PrivateFolder() const { return m_folder; }

private:
    cNestedArchive(QString archive, QString folder);

    QString m_archive;
    QString m_folder;
};
