#pragma once

#include <QStringList>

#include <functional>

class ArcBrowserHost;
class QMimeData;
class QWidget;

// Members of the browsed archive brought out to disk on the browser's worker: to a private folder
// and handed on as files (the clipboard, a drag), or, when their list file lands in a folder,
// moved there.
class cArcMembersOut {
public:
    cArcMembersOut(ArcBrowserHost& host, QWidget* window);

    // Extracts the members a selection list names, then hands the files of keys on together with
    // listFile; failed is called when nothing came out.
    void Extract(const QStringList& keys, const QString& list, const QString& listFile,
        std::function<void(QMimeData*)> handOn, std::function<void()> failed);
    // Extracts the members listFile names and moves what the shown folder holds of them into
    // target; done is called afterwards.
    void ExtractInto(const QString& listFile, const QString& target, std::function<void()> done);

private:
    ArcBrowserHost& m_host;
    QWidget* m_window;
};
