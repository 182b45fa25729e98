#pragma once

#include "archiver/cBrivoPack.h"
#include "tests/archiver/ArchiveFixture.h"

#include <QList>
#include <QPair>
#include <QPointer>

#include <memory>

class QAbstractItemModel;
class QAction;
class QTreeView;
class fArcMain;

namespace duopane::test {

// One kind of archive the browser reads, and how a test makes one from files.
struct ArchiveKindCase {
    const char* name;       // test name
    const char* fileName;   // the archive, made beside the source folder
    qint32 kind;
};

// Every kind, one archive name each.
const QList<ArchiveKindCase>& archiveKinds();

// A work folder with the archiver object made for the test and its temp folder inside.
class BrowserFixture : public ArchiveFixture {
protected:
    using Files = QList<QPair<QByteArray, QByteArray>>;  // name with "/" folders, data

    void SetUp() override;
    void TearDown() override;

    // Writes the files below src-<archive>/ and packs them into the archive with the kind's
    // standard tool (a writer of the tests for RAR and ACE); the archive's full path.
    QString makeArchive(const ArchiveKindCase& kind, const Files& files);
    // Opens the browser on an archive; the window (its listing read), or null.
    fArcMain* open(const QString& archive);
    // The window the helpers below look at: the one set in looking, or the browser window.
    fArcMain* shown() const;
    // Waits until the window has read its listing and ended its run; false after a minute.
    bool settle();
    // Reads the archive again showing the folder, and waits for it.
    void fill(const QString& key);
    // Copies the selection out as the user does with Ctrl+C, waits for the members to come out,
    // and answers the files the clipboard then holds (and the list file with it).
    QStringList copyOut(QString* listFile = nullptr);

    QTreeView* list() const;
    QTreeView* tree() const;
    QAction* action(const char* name) const;
    QString status() const;
    // The list's rows as "name" or "name/" for folders, and one column's texts.
    QStringList rows() const;
    QStringList column(int section) const;
    QStringList headers() const;
    // The tree's nodes, depth first, as their keys.
    QStringList nodes() const;
    // Drags files over the list and drops them there; whether the list took them.
    bool dropFiles(const QStringList& paths);
    // Selects the list rows whose names are given.
    void select(const QStringList& names);
    // A stand-in for the desktop's opener and a viewer for text files: each path the opener
    // is handed goes into the returned trace file. waitForTrace answers the trace's text.
    QString installOpener();
    QString waitForTrace(const QString& trace);
    // The private folder the temp folder is: what the archiver may fill.
    QString temp() const { return path(QStringLiteral("temp/")); }

    std::unique_ptr<cBrivoPack> pack;
    QPointer<fArcMain> looking;  // a window opened from the browser, when a test looks at it
};

} // namespace duopane::test
