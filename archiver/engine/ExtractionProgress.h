#pragma once

#include <QElapsedTimer>
#include <QString>

class ArcRunUi;

// The progress of one extraction as the user sees it: nothing for a short one; after a moment
// the progress window with the member at hand and how far the run is, events running every
// 50 ms so that Cancel is heard.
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
    QElapsedTimer m_sinceEvents;
    bool m_shown = false;
};
