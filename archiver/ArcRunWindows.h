#pragma once

#include "archiver/engine/ArcRunUi.h"
#include "archiver/engine/cArcJob.h"

#include <QObject>
#include <QPointer>

#include <functional>

#include "archiver/fArcProgress.h"

class QWidget;

// The windows of a long archive run, and the run itself: the work goes on a worker (cArcJob), the
// progress window shows how far it is (at once for a ZIP run, after a moment for an extraction)
// and its Cancel stops it, the password window answers the work's questions, and at the end a
// failure is told in one box (ArcErrorBox) before done is called.
class ArcRunWindows : public QObject, public ArcRunUi {
    Q_OBJECT
public:
    using Done = std::function<void(const common::Status&)>;

    explicit ArcRunWindows(QWidget* owner = nullptr, QString fontName = {});
    ~ArcRunWindows() override;

    // Starts work; a failure is told in a box titled errorTitle, then done is called.
    void Run(cArcJob::Work work, const QString& errorTitle, Done done = {});
    // A run that outlives the window that starts it (a dialog that closes): it belongs to owner
    // and goes away by itself when it has ended.
    static ArcRunWindows* Start(QWidget* owner, const QString& fontName, cArcJob::Work work,
        const QString& errorTitle, Done done = {});
    bool IsRunning() const { return m_job.IsRunning(); }
    void Cancel() { m_job.Cancel(); }

    // The progress window while a run shows it (kept hidden after it); null before.
    fArcProgress* Progress() const { return m_progress; }

    void Open(const QString& captionText, const QString& summary) override;
    void SetPrg1(qint64 value, qint64 max) override;
    void Summary(const QString& text) override;
    void Action(const QString& caption) override;
    void CurrentFile(const QString& folder, const QString& file) override;
    void Members(int begun) override;
    bool Canceled() const override;
    void Close() override;
    std::optional<QString> Password(const QString& memberName) override;
    std::optional<QString> PasswordAgain(const QString& memberName) override;

signals:
    void Ended(const common::Status& status);

private:
    void finished(const common::Status& status);

    QPointer<QWidget> m_owner;
    QString m_fontName;
    QPointer<fArcProgress> m_progress;  // a child of the owner, which may go first
    cArcJob m_job;
    QString m_errorTitle;
    Done m_done;
    bool m_showPending = false;
};
