/*
 * Drives one archive run and serves as its ArcRunUi. Run hands the work to cArcJob, and the job's
 * calls open and feed a progress window. finished then hides that window, reports a failure and
 * calls done before Ended is emitted. A window is made fresh on each Open and is shown only with
 * its first SetPrg1.
 */
#include "archiver/ArcRunWindows.h"

#include "archiver/ArcErrorBox.h"
#include "archiver/fArcPassword.h"
#include "archiver/fArcProgress.h"
#include "common/ui/mmWindow.h"
#include "platform/prompt/SystemMessageBox.h"

#include <QWidget>

ArcRunWindows::ArcRunWindows(QWidget* owner, QString fontName)
    : QObject(owner)
    , m_owner(owner)
    , m_fontName(std::move(fontName))
    , m_job(*this)
{
    connect(&m_job, &cArcJob::Finished, this, &ArcRunWindows::finished);
}

ArcRunWindows::~ArcRunWindows()
{
    delete m_progress;
}

void ArcRunWindows::Run(cArcJob::Work work, const QString& errorTitle, Done done)
{
    m_errorTitle = errorTitle;
    // Title and callback are stored before the start, so finished finds them whenever the job
    // ends.
    m_done = std::move(done);
    m_job.Start(std::move(work));
}

ArcRunWindows* ArcRunWindows::Start(QWidget* owner, const QString& fontName, cArcJob::Work work,
    const QString& errorTitle, Done done)
{
    auto* windows = new ArcRunWindows(owner, fontName);
    // Ended is the last thing finished emits, so the object is deleted only after done has run.
    connect(windows, &ArcRunWindows::Ended, windows, &QObject::deleteLater);
    windows->Run(std::move(work), errorTitle, std::move(done));
    return windows;
}

void ArcRunWindows::finished(const common::Status& status)
{
    // Hiding first keeps the topmost progress window from standing over the error box.
    Close();
    ArcErrorBox::Show(status, m_errorTitle);
    // The box ran its own loop: the owner may be gone, and done must know it.
    if (m_done)
        m_done(status);
    emit Ended(status);
}

void ArcRunWindows::Open(const QString& captionText, const QString& summary)
{
    delete m_progress;
    m_progress = new fArcProgress(m_owner, m_fontName);
    m_progress->SetCaption(captionText);
    m_progress->Summary(summary);
    // Closing or cancelling the window stops the job.
    connect(m_progress, &QDialog::rejected, &m_job, &cArcJob::Cancel);
    mmWindow::SetTopmost(m_progress, true);
    mmWindow::CenterOnScreen(m_progress);
    // Nothing else may start on the archive while it runs.
    m_progress->setWindowModality(Qt::ApplicationModal);
    // It shows with its first figures: the run's calls come in a moment after the opening.
    m_showPending = true;
}

void ArcRunWindows::SetPrg1(qint64 value, qint64 max)
{
    if (!m_progress)
        return;
    m_progress->SetPrg1(value, max);
    // std::exchange clears the flag and returns its old value, so the window shows with the first
    // figures after Open and only then.
    if (std::exchange(m_showPending, false))
        m_progress->show();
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

// begun 3 gives "2 files extracted"; 0 or 1 gives 0.
void ArcRunWindows::Members(int begun)
{
    // The member in work is not done yet.
    Summary(QString::number(qMax(begun - 1, 0)) + QStringLiteral(" files extracted"));
}

bool ArcRunWindows::Canceled() const
{
    return m_progress && m_progress->Canceled();
}

void ArcRunWindows::Close()
{
    // Clearing the flag keeps a late SetPrg1 from showing a window the run has already closed.
    m_showPending = false;
    if (m_progress)
        m_progress->hide();
}

std::optional<QString> ArcRunWindows::Password(const QString&)
{
    return fArcPassword::Ask(QString(), m_fontName);
}

std::optional<QString> ArcRunWindows::PasswordAgain(const QString& memberName)
{
    // The wrong password is reported in a box, and then the same prompt is asked again.
    platform::SystemMessageBox(QStringLiteral("Password is not correct ! Try it again."), QStringLiteral("ACE Message"),
        platform::MB_OK | platform::MB_ICONWARNING);
    return Password(memberName);
}
