#pragma once

#include <QObject>
#include <QStringList>
#include <QTimer>

class ArcBrowserHost;
class QWidget;

// Files dropped or pasted on the archive browser, added to its archive (ZIP and LHA): they wait
// for tmrOLE so the drop finishes first, the user is asked, and into a folder of the archive they
// go laid out below a private folder. The adding runs on the browser's worker.
class cArcFilesIn : public QObject {
    Q_OBJECT
public:
    cArcFilesIn(ArcBrowserHost& host, QWidget* window);

    // Whether the files may be added: the archive can take them and they are no members of its
    // own brought out to the temp folder.
    bool CanTake(const QStringList& paths, bool archiveTakesFiles) const;
    // Keeps the files until tmrOLE fires.
    void Accept(const QStringList& paths);
    void Stop();

private:
    void addWaitingFiles();
    void addToArchive(const QString& base, const QString& list, const QString& folderKey, const QString& stage);

    ArcBrowserHost& m_host;
    QWidget* m_window;
    QTimer tmrOLE;
    QStringList m_waitingFiles;
};
