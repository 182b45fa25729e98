#include "archiver/ZipRunWindows.h"

#include "archiver/fArcPassword.h"
#include "archiver/fArcProgress.h"
#include "common/ui/mmWindow.h"

// A simpler ArcRunUi for a zip run. Open makes a progress window owned here and shows it at once.
// The other calls reach that window only while it exists, and Close hides it without destroying
// it.
ZipRunWindows::ZipRunWindows(QWidget* owner)
    : m_owner(owner)
{
}

ZipRunWindows::~ZipRunWindows() = default;

void ZipRunWindows::Open(const QString& captionText, const QString& summary)
{
    // A new Open destroys the previous window through the unique_ptr.
    m_progress = std::make_unique<fArcProgress>(m_owner);
    m_progress->SetCaption(captionText);
    m_progress->Summary(summary);
    mmWindow::SetTopmost(m_progress.get(), true);
    mmWindow::CenterOnScreen(m_progress.get());
    m_progress->show();
}

void ZipRunWindows::SetPrg1(qint64 value, qint64 max)
{
    if (m_progress)
        m_progress->SetPrg1(value, max);
}

void ZipRunWindows::Summary(const QString& text)
{
    if (m_progress)
        m_progress->Summary(text);
}

void ZipRunWindows::Action(const QString& caption)
{
    if (m_progress)
        m_progress->SetAction(caption);
}

void ZipRunWindows::CurrentFile(const QString& folder, const QString& file)
{
    if (m_progress)
        m_progress->SetFile(folder, file);
}

bool ZipRunWindows::Canceled() const
{
    return m_progress && m_progress->Canceled();
}

void ZipRunWindows::Close()
{
    if (m_progress)
        m_progress->hide();
}

std::optional<QString> ZipRunWindows::Password(const QString&)
{
    // The member name is not passed on to the prompt.
    return fArcPassword::Ask(QString());
}
