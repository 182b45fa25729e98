#pragma once

#include "app/compare/CompareRecord.h"
#include "app/compare/cTreeWalker.h"

#include <QObject>
#include <QString>

#include <array>

// The comparison of two folder trees: both are walked (each on a thread of its own), each side is
// sorted by its comparison key and the two are merged into six lists. It does no waiting: the
// window calls Step from its event loop, and each call looks how the walks are doing or does a
// slice of the merge and reports what it listed, so Stop (Esc, "&Stop") is served between slices
// and whatever was listed stays.
//
// Files pair by folder and name without regard to case. Where one side holds names that differ
// only in case (a case-sensitive file system), exact names pair first and the rest pair only one
// to one, so two such files are never taken for one.
class cDirCompare : public QObject {
    Q_OBJECT
public:
    // The six lists: list 2t is the left and 2t+1 the right list of tab t.
    enum List {
        MissingOnRight = 0,   // left files the right side lacks
        MissingOnLeft = 1,
        NewerOnLeft = 2,      // the left copy is the later one (the right copy is not listed)
        NewerOnRight = 3,
        IdenticalLeft = 4,    // the same time on both sides (sizes are not compared)
        IdenticalRight = 5,
        ListCount = 6,
    };
    enum Side { Left = 0, Right = 1 };
    enum class Refusal { None, NoFolder, EmptyPattern, SameFolder, Nested };

    struct Request {
        QString LeftRoot;             // each with its trailing "/"
        QString RightRoot;
        QString Pattern = QStringLiteral("*.*");
        bool Recurse = false;
        int ToleranceSeconds = 0;     // times this close count as the same (2 for FAT copies)
    };

    explicit cDirCompare(QObject* parent = nullptr);

    // Starts a comparison; nothing starts (and nothing is reported) when it is refused. Roots on a
    // share that may hang are checked off the window's thread: the comparison is under way at
    // once, and a refusal found there comes as Refused instead.
    Refusal Start(const Request& request);
    // What Start checks of the roots and the pattern, on the disk.
    static Refusal Check(const Request& request);
    // Ends the comparison at the next slice; what was listed stays.
    void Stop() { m_stopRequested = true; }
    // Ends it now, waiting the few milliseconds the walks take to stop (closing the window).
    void StopNow();
    bool Running() const { return m_phase != Phase::Idle; }
    // While the trees are read there is nothing for Step to do but report where they are; Ready
    // says when there is again.
    bool Walking() const { return m_phase == Phase::Walk || m_phase == Phase::Check; }
    // Does the next slice of work; false once the comparison has ended (Finished was sent).
    bool Step();

    // The text a refusal shows on the status line.
    static QString RefusalText(Refusal refusal);

signals:
    // "Searching …", "Loading … files", "k/total files loaded." as the work goes on.
    void Progress(const QString& text);
    // Rows for one of the six lists, in the order of the merge.
    void Listed(int list, const CompareRecords& rows);
    // A folder of one side that could not be read (errno); the rest is compared.
    void FolderFailed(int side, const QString& folder, int error);
    void Finished(bool stopped);
    // The roots turned out not to be comparable (checked off the window's thread); nothing ran.
    void Refused(Refusal refusal);
    // Both trees are read (or their walks stopped): the next Step moves on.
    void Ready();

private:
    enum class Phase { Idle, Check, Walk, Merge };
    using Item = cFolderWalk::Item;

    // Where the merge stands on one side: a run (one folder's files) and an item in it.
    struct Cursor {
        cFolderWalk* walk = nullptr;
        qsizetype run = 0;
        qsizetype at = 0;
        bool done() const { return run == walk->Runs().size(); }
        const cFolderWalk::Run& current() const { return walk->Runs()[run]; }
        Item& item() const { return walk->Items()[at]; }
        qsizetype sameNameEnd() const;
    };

    void begin(const Request& request);
    void onChecked(Refusal refusal);
    bool walking();
    void takeWalks();
    void merge();
    int order();
    void alone(int side, int list);
    void mergeGroup(qsizetype leftEnd, qsizetype rightEnd);
    void pair(Item& left, Item& right);
    void list(int list, int side, Item& item);
    void skipTo(int side, qsizetype at);
    void flush();
    void end(bool stopped);

    Request m_request;
    Phase m_phase = Phase::Idle;
    quint64 m_checks = 0;             // the check off the thread that still counts
    bool m_stopRequested = false;
    cTreeWalker m_walkers[2];
    Cursor m_cursors[2];
    int m_runOrder = 0;               // how the two current runs' folders compare
    bool m_runOrderKnown = false;
    qsizetype m_done = 0;             // files merged so far
    qsizetype m_total = 0;
    qsizetype m_reported = 0;         // progress last shown, in thousands
    std::array<CompareRecords, ListCount> m_batches;
};
