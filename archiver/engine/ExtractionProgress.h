#pragma once

#include <QElapsedTimer>
#include <QString>

class ArcRunUi;

// The progress of one extraction as the user sees it: nothing for a short one; after a moment the
// progress window with the member at hand, the members begun and how far the run is. Runs where
// the extraction runs (a worker): the ui carries it to the window.
class ExtractionProgress {
public:
    ExtractionProgress(ArcRunUi& ui, const QString& archive);
    ~ExtractionProgress();

    // From the library's progress handler; false when the user cancelled.
    bool Report(const QString& member, qint64 done, qint64 total);

private:
    ArcRunUi& m_ui;
    QString m_archiveName;
    QElapsedTimer m_sinceStart;
    QElapsedTimer m_sinceShown;
    QString m_member;
    int m_members = 0;
    bool m_shown = false;
};
