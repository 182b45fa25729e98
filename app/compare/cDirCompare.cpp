#include "app/compare/cDirCompare.h"

#include "common/mmFile.h"

#include <QFileInfo>

#include <algorithm>

namespace {

// Files one slice of the merge takes in: few in the first, so rows show at once, then many, since
// every slice costs the lists a new layout and the window a repaint.
constexpr qsizetype FirstMergeSteps = 4096;
constexpr qsizetype MergeSteps = 65536;

using Item = cFolderWalk::Item;

int foldedCompare(const Item& a, const Item& b)
{
    const int folder = a.foldedFolder.compare(b.foldedFolder);
    return folder ? folder : a.foldedName.compare(b.foldedName);
}

int exactCompare(const Item& a, const Item& b)
{
    const int folder = a.record.RelFolder.compare(b.record.RelFolder);
    return folder ? folder : a.record.Name.compare(b.record.Name);
}

bool inside(const QString& inner, const QString& outer)
{
    return inner.startsWith(outer.endsWith(u'/') ? outer : outer + u'/');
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
    if (!mmFile::IsFolder(request.LeftRoot) || !mmFile::IsFolder(request.RightRoot))
        return Refusal::NoFolder;
    if (request.Pattern.isEmpty())
        return Refusal::EmptyPattern;
    // Texts that differ can still name one folder (a link, "..", a doubled "/"); compared with
    // itself every file would be "identical", and deleting one side would delete both.
    const QString left = QFileInfo(request.LeftRoot).canonicalFilePath();
    const QString right = QFileInfo(request.RightRoot).canonicalFilePath();
    if (left == right)
        return Refusal::SameFolder;
    if (request.Recurse && (inside(left, right) || inside(right, left)))
        return Refusal::Nested;

    m_request = request;
    m_stopRequested = false;
    m_walkers[Left].Begin(request.LeftRoot, request.Pattern, request.Recurse);
    m_walkers[Right].Begin(request.RightRoot, request.Pattern, request.Recurse);
    m_left.clear();
    m_right.clear();
    m_j = m_i = m_total = m_reported = 0;
    for (CompareRecords& batch : m_batches)
        batch.clear();
    m_phase = Phase::Walk;
    return Refusal::None;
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
    if (m_phase == Phase::Merge && m_j == m_left.size() && m_i == m_right.size()) {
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
        for (const cFolderWalk::Failure& failure : walk.TakeFailures())
            emit FolderFailed(side, failure.folder, failure.error);
    }
    m_left = std::exchange(m_walkers[Left].Result().Items(), {});
    m_right = std::exchange(m_walkers[Right].Result().Items(), {});
    m_total = m_left.size() + m_right.size();
    emit Progress(QStringLiteral("Loading %1 files... Wait a second !").arg(m_total));
    m_phase = Phase::Merge;
}

void cDirCompare::merge()
{
    const qsizetype leftCount = m_left.size();
    const qsizetype rightCount = m_right.size();
    const qsizetype stop = m_j + m_i + (m_j + m_i == 0 ? FirstMergeSteps : MergeSteps);
    while (m_j < leftCount && m_i < rightCount && m_j + m_i < stop) {
        const int order = foldedCompare(m_left[m_j], m_right[m_i]);
        if (order < 0) {
            list(MissingOnRight, m_left[m_j++]);
        } else if (order > 0) {
            list(MissingOnLeft, m_right[m_i++]);
        } else {
            qsizetype leftEnd = m_j + 1;
            while (leftEnd < leftCount && foldedCompare(m_left[leftEnd], m_left[m_j]) == 0)
                ++leftEnd;
            qsizetype rightEnd = m_i + 1;
            while (rightEnd < rightCount && foldedCompare(m_right[rightEnd], m_right[m_i]) == 0)
                ++rightEnd;
            if (leftEnd - m_j == 1 && rightEnd - m_i == 1)
                pair(m_left[m_j], m_right[m_i]);
            else
                mergeGroup(leftEnd, rightEnd);
            m_j = leftEnd;
            m_i = rightEnd;
        }
    }
    while (m_i == rightCount && m_j < leftCount && m_j + m_i < stop)
        list(MissingOnRight, m_left[m_j++]);
    while (m_j == leftCount && m_i < rightCount && m_j + m_i < stop)
        list(MissingOnLeft, m_right[m_i++]);

    const qsizetype thousands = (m_j + m_i) / 1000;
    if (thousands > m_reported) {
        m_reported = thousands;
        emit Progress(QStringLiteral("%1/%2 files loaded.").arg(thousands * 1000).arg(m_total));
    }
}

// Names equal but for case, on one side or both: exact names pair first; what is left pairs only
// when it is one file on each side.
void cDirCompare::mergeGroup(qsizetype leftEnd, qsizetype rightEnd)
{
    QList<qsizetype> leftAlone;
    QList<qsizetype> rightAlone;
    qsizetype a = m_j;
    qsizetype b = m_i;
    while (a < leftEnd && b < rightEnd) {
        const int order = exactCompare(m_left[a], m_right[b]);
        if (order < 0)
            leftAlone.append(a++);
        else if (order > 0)
            rightAlone.append(b++);
        else
            pair(m_left[a++], m_right[b++]);
    }
    for (; a < leftEnd; ++a)
        leftAlone.append(a);
    for (; b < rightEnd; ++b)
        rightAlone.append(b);
    if (leftAlone.size() == 1 && rightAlone.size() == 1) {
        pair(m_left[leftAlone.first()], m_right[rightAlone.first()]);
        return;
    }
    for (const qsizetype at : leftAlone)
        list(MissingOnRight, m_left[at]);
    for (const qsizetype at : rightAlone)
        list(MissingOnLeft, m_right[at]);
}

void cDirCompare::pair(const Item& left, const Item& right)
{
    const qint64 later = left.record.Modified - right.record.Modified;
    if (qAbs(later) <= m_request.ToleranceSeconds) {
        list(IdenticalLeft, left);
        list(IdenticalRight, right);
    } else if (later > 0) {
        list(NewerOnLeft, left);
    } else {
        list(NewerOnRight, right);
    }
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
    for (cTreeWalker& walker : m_walkers)
        walker.Result().Clear();
    // The sorted sides are let go once the window has heard the comparison is over.
    const QList<Item> left = std::exchange(m_left, {});
    const QList<Item> right = std::exchange(m_right, {});
    emit Finished(stopped);
}
