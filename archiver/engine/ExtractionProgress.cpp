#include "archiver/engine/ExtractionProgress.h"

#include "archiver/engine/ArcRunUi.h"
#include "platform/core/DoEvents.h"

#include <QFileInfo>

namespace {

// A run shorter than this shows no window; the window takes input only once it shows, so events
// do not run before it.
constexpr qint64 quietMs = 300;
constexpr qint64 eventsEveryMs = 50;

} // namespace

ExtractionProgress::ExtractionProgress(ArcRunUi& ui, const QString& archive)
    : m_ui(ui)
    , m_archiveName(QFileInfo(archive).fileName())
{
    m_sinceStart.start();
    m_sinceEvents.start();
}

ExtractionProgress::~ExtractionProgress()
{
    if (m_shown)
        m_ui.Close();
}

bool ExtractionProgress::Report(const QString& member, qint64 done, qint64 total)
{
    if (!m_shown) {
        if (!m_sinceStart.hasExpired(quietMs))
            return true;
        m_ui.Open(m_archiveName, QString());
        m_ui.Action(QStringLiteral("Extracting"));
        m_shown = true;
    } else if (!m_sinceEvents.hasExpired(eventsEveryMs)) {
        return true;
    }
    const qsizetype slash = member.lastIndexOf(u'/');
    m_ui.CurrentFile(slash < 0 ? QString() : member.left(slash), member.mid(slash + 1));
    m_ui.SetPrg1(done, total);
    platform::DoEvents();
    m_sinceEvents.restart();
    return !m_ui.Canceled();
}
