#pragma once

#include "archiver/engine/ArcRunUi.h"

#include <QPointer>

#include <memory>

class QWidget;
class fArcProgress;

// The windows of a ZIP run or an extraction: the progress window, shown without waiting while
// the library works, and the password window.
class ArcRunWindows : public ArcRunUi {
public:
    explicit ArcRunWindows(QWidget* owner = nullptr);
    ~ArcRunWindows() override;

    void Open(const QString& captionText, const QString& summary) override;
    void SetPrg1(qint64 value, qint64 max) override;
    void Summary(const QString& text) override;
    void Action(const QString& caption) override;
    void CurrentFile(const QString& folder, const QString& file) override;
    bool Canceled() const override;
    void Close() override;
    std::optional<QString> Password(const QString& memberName) override;

    // The progress window while a run shows it; null otherwise.
    fArcProgress* Progress() const { return m_progress.get(); }

private:
    QPointer<QWidget> m_owner;
    std::unique_ptr<fArcProgress> m_progress;
};
