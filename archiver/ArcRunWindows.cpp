#include "archiver/ArcRunWindows.h"

#include "archiver/fArcPassword.h"
#include "archiver/fArcProgress.h"
#include "common/ui/mmWindow.h"

ArcRunWindows::ArcRunWindows(QWidget* owner)
    : m_owner(owner)
{
}

ArcRunWindows::~ArcRunWindows() = default;

void ArcRunWindows::Open(const QString& captionText, const QString& summary)
{
    m_progress = std::make_unique<fArcProgress>(m_owner);
    m_progress->SetCaption(captionText);
    m_progress->Summary(summary);
    mmWindow::SetTopmost(m_progress.get(), true);
    mmWindow::CenterOnScreen(m_progress.get());
    // Events run while the library works: nothing else may start meanwhile.
    m_progress->setWindowModality(Qt::ApplicationModal);
    m_progress->show();
}

void ArcRunWindows::SetPrg1(qint64 value, qint64 max)
{
    if (m_progress)
        m_progress->SetPrg1(value, max);
}

void ArcRunWindows::Summary(const QString& text)
{
    if (m_progress)
        m_progress->Summary(text);
}

void ArcRunWindows::Action(const QString& caption)
{
    if (m_progress)
        m_progress->SetAction(caption);
}

void ArcRunWindows::CurrentFile(const QString& folder, const QString& file)
{
    if (m_progress)
        m_progress->SetFile(folder, file);
}

bool ArcRunWindows::Canceled() const
{
    return m_progress && m_progress->Canceled();
}

void ArcRunWindows::Close()
{
    if (m_progress)
        m_progress->hide();
}

std::optional<QString> ArcRunWindows::Password(const QString&)
{
    return fArcPassword::Ask(QString());
}
