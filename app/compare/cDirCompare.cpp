#include "app/compare/cDirCompare.h"

#include "common/mmFile.h"
#include "platform/core/FileName.h"
#include "platform/core/MountTable.h"
#include "platform/core/OffThread.h"

#include <QDeadlineTimer>
#include <QFileInfo>

#include <algorithm>

#include <sys/stat.h>

namespace {

// Files one slice of the merge takes in: few in the first, so rows show at once, then many, since
// every slice costs the lists a new layout and the window a repaint; but never longer than a slice
// of time, so that a machine busy with other work still sees the window answer.
constexpr qsizetype FirstMergeSteps = 4096;
constexpr qsizetype MergeSteps = 65536;
constexpr int SliceMs = 40;
constexpr qsizetype StepsBetweenClockLooks = 1024;

// A folder by its identity: a second mount of a folder has a path of its own, even resolved.
bool identify(const QString& folder, struct stat* st)
{
    return ::stat(platform::EncodeFileName(folder).constData(), st) == 0;
}

bool sameFolder(const QString& a, const QString& b)
{
    struct stat x, y;
    return identify(a, &x) && identify(b, &y) && x.st_dev == y.st_dev && x.st_ino == y.st_ino;
}

// Whether the folder inner (a resolved path) lies below outer, by whatever path.
bool inside(const QString& inner, const QString& outer)
{
    QString at = inner;
    while (at.size() > 1) {
        at = at.left(qMax(at.lastIndexOf(u'/'), qsizetype(1)));   // the parent, "/" at last
        if (sameFolder(at, outer))
            return true;
    }
    return false;
}

} // namespace

cDirCompare::cDirCompare(QObject* parent)
    : QObject(parent)
{
    for (cTreeWalker& walker : m_walkers) {
        connect(&walker, &cTreeWalker::Finished, this, [this] {
            if (Walking() && !m_walkers[Left].Running() && !m_walkers[Right].Running())
                emit Ready();
        });
    }
}

cDirCompare::Refusal cDirCompare::Start(const Request& request)
{
    if (!platform::MayHang(request.LeftRoot) && !platform::MayHang(request.RightRoot)) {
        const Refusal refusal = Check(request);
        if (refusal == Refusal::None)
            begin(request);
        return refusal;
    }
    m_request = request;
    m_stopRequested = false;
    m_phase = Phase::Check;
    platform::RunOffThread<Refusal>(this, [request] { return Check(request); },
                                    [this, check = ++m_checks](Refusal refusal) {
                                        if (check == m_checks && m_phase == Phase::Check)
                                            onChecked(refusal);
                                    });
    return Refusal::None;
}

void cDirCompare::onChecked(Refusal refusal)
{
    if (m_stopRequested) {
        end(true);
    } else if (refusal != Refusal::None) {
        m_phase = Phase::Idle;
        emit Refused(refusal);
    } else {
        begin(m_request);
    }
}

cDirCompare::Refusal cDirCompare::Check(const Request& request)
{
    if (!mmFile::IsFolder(request.LeftRoot) || !mmFile::IsFolder(request.RightRoot))
        return Refusal::NoFolder;
    if (request.Pattern.isEmpty())
        return Refusal::EmptyPattern;
    // Texts that differ can still name one folder (a link, "..", a doubled "/", a second mount of
    // it); compared with itself every file would be "identical", and deleting one side would
    // delete both.
    const QString left = QFileInfo(request.LeftRoot).canonicalFilePath();
    const QString right = QFileInfo(request.RightRoot).canonicalFilePath();
    if (left == right || sameFolder(left, right))
        return Refusal::SameFolder;
    if (request.Recurse && (inside(left, right) || inside(right, left)))
        return Refusal::Nested;
    return Refusal::None;
}

void cDirCompare::begin(const Request& request)
{
    m_request = request;
    m_stopRequested = false;
    m_walkers[Left].Begin(request.LeftRoot, request.Pattern, request.Recurse);
    m_walkers[Right].Begin(request.RightRoot, request.Pattern, request.Recurse);
    m_done = m_total = m_reported = 0;
    for (CompareRecords& batch : m_batches)
        batch.clear();
    m_phase = Phase::Walk;
}

QString cDirCompare::RefusalText(Refusal refusal)
{
    switch (refusal) {
    case Refusal::SameFolder:
        return QStringLiteral("Both paths name the same folder.");
    case Refusal::Nested:
        return QStringLiteral("One folder lies inside the other: compare them without subfolders.");
    default:
        return {};
    }
}

void cDirCompare::StopNow()
{
    if (!Running())
        return;
    ++m_checks;   // a check still off the thread no longer counts
    for (cTreeWalker& walker : m_walkers) {
        walker.Stop();
        walker.Wait();
    }
    end(true);
}

bool cDirCompare::Step()
{
    if (m_phase == Phase::Idle)
        return false;
    if (m_phase == Phase::Check && !m_stopRequested)
        return true;   // the roots are still being checked off the thread
    if (m_phase == Phase::Check) {
        ++m_checks;
        end(true);
        return false;
    }
    if (m_phase == Phase::Walk && walking())
        return true;
    if (m_stopRequested) {
        end(true);
        return false;
    }
    if (m_phase == Phase::Walk)
        takeWalks();
    else
        merge();
    flush();
    if (m_phase == Phase::Merge && m_cursors[Left].done() && m_cursors[Right].done()) {
        end(false);
        return false;
    }
    return true;
}

// True while a walk still runs; a stop request is passed on to them.
bool cDirCompare::walking()
{
    const cTreeWalker* running = nullptr;
    for (cTreeWalker& walker : m_walkers) {
        if (m_stopRequested)
            walker.Stop();
        if (!running && walker.Running())
            running = &walker;
    }
    if (running && !m_stopRequested)
        emit Progress(QStringLiteral("Searching ") + mmFile::QuoteIfSpaced(running->CurrentFolder()));
    return running != nullptr;
}

void cDirCompare::takeWalks()
{
    for (int side : {Left, Right}) {
        cFolderWalk& walk = m_walkers[side].Result();
        for (const common::Error& failure : walk.TakeFailures())
            emit FolderFailed(side, failure.detail, failure.code);
        m_cursors[side] = {&walk, 0, walk.Runs().isEmpty() ? 0 : walk.Runs().first().begin};
        m_total += walk.Count();
    }
    m_runOrderKnown = false;
    emit Progress(QStringLiteral("Loading %1 files... Wait a second !").arg(m_total));
    m_phase = Phase::Merge;
}

// Both sides are in key order, folder by folder: the merge walks them side by side.
void cDirCompare::merge()
{
    Cursor& left = m_cursors[Left];
    Cursor& right = m_cursors[Right];
    const qsizetype stop = m_done + (m_done == 0 ? FirstMergeSteps : MergeSteps);
    const QDeadlineTimer slice(SliceMs);
    qsizetype nextLook = m_done + StepsBetweenClockLooks;
    while (m_done < stop && !(left.done() && right.done())) {
        if (m_done >= nextLook) {
            if (slice.hasExpired())
                break;
            nextLook = m_done + StepsBetweenClockLooks;
        }
        const int keyOrder = order();
        if (keyOrder < 0) {
            alone(Left, MissingOnRight);
        } else if (keyOrder > 0) {
            alone(Right, MissingOnLeft);
        } else {
            const qsizetype leftEnd = left.sameNameEnd();
            const qsizetype rightEnd = right.sameNameEnd();
            if (leftEnd - left.at == 1 && rightEnd - right.at == 1)
                pair(left.item(), right.item());
            else
                mergeGroup(leftEnd, rightEnd);
            skipTo(Left, leftEnd);
            skipTo(Right, rightEnd);
        }
    }
    const qsizetype thousands = m_done / 1000;
    if (thousands > m_reported) {
        m_reported = thousands;
        emit Progress(QStringLiteral("%1/%2 files loaded.").arg(thousands * 1000).arg(m_total));
    }
}

// How the next left and right files compare by key: the folders first, then the names.
int cDirCompare::order()
{
    const Cursor& left = m_cursors[Left];
    const Cursor& right = m_cursors[Right];
    if (left.done() || right.done())
        return left.done() ? 1 : -1;
    if (!m_runOrderKnown) {
        m_runOrder = left.current().foldedFolder.compare(right.current().foldedFolder);
        m_runOrderKnown = true;
    }
    return m_runOrder ? m_runOrder : CompareUnits(left.item().foldedName, right.item().foldedName);
}

qsizetype cDirCompare::Cursor::sameNameEnd() const
{
    const QList<Item>& items = walk->Items();
    qsizetype end = at + 1;
    while (end < current().end && items[end].foldedName == items[at].foldedName)
        ++end;
    return end;
}

void cDirCompare::alone(int side, int list)
{
    this->list(list, side, m_cursors[side].item());
    skipTo(side, m_cursors[side].at + 1);
}

void cDirCompare::skipTo(int side, qsizetype at)
{
    Cursor& cursor = m_cursors[side];
    m_done += at - cursor.at;
    cursor.at = at;
    if (at < cursor.current().end)
        return;
    ++cursor.run;
    if (!cursor.done())
        cursor.at = cursor.current().begin;
    m_runOrderKnown = false;
}

// Names equal but for case, on one side or both: exact names pair first; what is left pairs only
// when it is one file on each side.
void cDirCompare::mergeGroup(qsizetype leftEnd, qsizetype rightEnd)
{
    const Cursor& left = m_cursors[Left];
    const Cursor& right = m_cursors[Right];
    QList<Item*> leftAlone;
    QList<Item*> rightAlone;
    qsizetype a = left.at;
    qsizetype b = right.at;
    const auto exactOrder = [&] {
        const Item& x = left.walk->Items()[a];
        const Item& y = right.walk->Items()[b];
        const int folder = left.walk->FolderName(x.folder).compare(right.walk->FolderName(y.folder));
        return folder ? folder : x.name.compare(y.name);
    };
    while (a < leftEnd && b < rightEnd) {
        const int exact = exactOrder();
        if (exact < 0)
            leftAlone.append(&left.walk->Items()[a++]);
        else if (exact > 0)
            rightAlone.append(&right.walk->Items()[b++]);
        else
            pair(left.walk->Items()[a++], right.walk->Items()[b++]);
    }
    for (; a < leftEnd; ++a)
        leftAlone.append(&left.walk->Items()[a]);
    for (; b < rightEnd; ++b)
        rightAlone.append(&right.walk->Items()[b]);
    if (leftAlone.size() == 1 && rightAlone.size() == 1) {
        pair(*leftAlone.first(), *rightAlone.first());
        return;
    }
    for (Item* item : leftAlone)
        list(MissingOnRight, Left, *item);
    for (Item* item : rightAlone)
        list(MissingOnLeft, Right, *item);
}

void cDirCompare::pair(Item& left, Item& right)
{
    const qint64 later = left.modified - right.modified;
    if (qAbs(later) <= m_request.ToleranceSeconds) {
        list(IdenticalLeft, Left, left);
        list(IdenticalRight, Right, right);
    } else if (later > 0) {
        list(NewerOnLeft, Left, left);
    } else {
        list(NewerOnRight, Right, right);
    }
}

// Each file is listed once at most, so its name moves into the row.
void cDirCompare::list(int list, int side, Item& item)
{
    m_batches[list].append(
        CompareRecord{m_cursors[side].walk->FolderName(item.folder), std::move(item.name), item.modified, item.size});
}

void cDirCompare::flush()
{
    for (int n = 0; n < ListCount; ++n) {
        if (m_batches[n].isEmpty())
            continue;
        const CompareRecords rows = std::exchange(m_batches[n], {});
        emit Listed(n, rows);
    }
}

void cDirCompare::end(bool stopped)
{
    m_phase = Phase::Idle;
    // What the walks found is let go off the window's thread: some hundred thousand names.
    for (cTreeWalker& walker : m_walkers) {
        platform::DropOffThread(std::exchange(walker.Result().Items(), {}));
        walker.Result().Clear();
    }
    emit Finished(stopped);
}
