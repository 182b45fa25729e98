/*
 * Turns the library's progress calls into window updates: the window opens only after quietMs, is
 * then updated at most every showEveryMs, and every report asks the ui for a cancel.
 */
#include "archiver/engine/ExtractionProgress.h"

#include "archiver/engine/ArcRunUi.h"

#include <QFileInfo>

namespace {

// A run shorter than this shows no window.
constexpr qint64 quietMs = 300;
// The window is told at most this often; the cancel is asked at every report.
constexpr qint64 showEveryMs = 50;

} // namespace

ExtractionProgress::ExtractionProgress(ArcRunUi& ui, const QString& archive)
    : m_ui(ui)
    , m_archiveName(QFileInfo(archive).fileName())
{
    m_sinceStart.start();
    m_sinceShown.start();
}

ExtractionProgress::~ExtractionProgress()
{
    if (m_shown)
        m_ui.Close();
}

bool ExtractionProgress::Report(const QString& member, qint64 done, qint64 total)
{
    // Counts a member once, when the name changes; an empty name keeps the last member and count.
    if (!member.isEmpty() && member != m_member) {
        m_member = member;
        ++m_members;
    }
    if (!m_shown) {
        if (!m_sinceStart.hasExpired(quietMs))
            return !m_ui.Canceled();
        m_ui.Open(m_archiveName, QString());
        m_ui.Action(QStringLiteral("Extracting"));
        m_shown = true;
    } else if (!m_sinceShown.hasExpired(showEveryMs)) {
        return !m_ui.Canceled();
    }
    // "docs/a.png" gives folder "docs" and file "a.png"; with no slash, mid(0) is the whole name.
    const qsizetype slash = m_member.lastIndexOf(u'/');
    m_ui.CurrentFile(slash < 0 ? QString() : m_member.left(slash), m_member.mid(slash + 1));
    m_ui.Members(m_members);
    m_ui.SetPrg1(done, total);
    m_sinceShown.restart();
    return !m_ui.Canceled();
}
