#pragma once

#include "platform/browser/ShellFolderView.h"
#include "platform/browser/WebPage.h"
#include "platform/shell/ItemIdList.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class QLabel;
class QStackedLayout;

namespace platform {



// The web browser control: shows a namespace folder in our folder view, or a web page, an HTML
// or a text file in a page view, with one back and forward history across both, and the events
// a host relies on. A location that cannot be reached is announced as a navigation to a "res://"
// error page, which the host may cancel. The page view (and with it the web engine) is made the
// first time a page is shown.
class BrowserControl : public QWidget {
    Q_OBJECT
public:
    enum Command { ForwardCommand = 1, BackCommand = 2 };
    enum ExecCommand { SaveAsCommand = 4, PrintCommand = 6 };

    explicit BrowserControl(QWidget* parent = nullptr);
    ~BrowserControl() override;

    void Navigate(const QString& url);
    void Navigate2(const ItemIdList& pidl);
    void GoBack();
    void GoForward();
    void Stop();
    void Refresh();
    void Refresh2(int level);
    void ExecWB(int command, int option);
    bool Busy() const;
    QString LocationName() const;
    QString LocationURL() const;

    ShellFolderView* folderView() const { return m_folderView; }
    // The page view once one was made, else nullptr.
    WebPage* page() const { return m_page; }
    bool showsFolder() const;
    // What is shown now: the folder view, the page view or the error page.
    QWidget* currentView() const;
    bool canGoBack() const { return m_index > 0; }
    bool canGoForward() const { return m_index >= 0 && m_index + 1 < m_history.size(); }

    // The address of the error page announced for an address that cannot be reached.
    static QString errorPageUrl(const QString& address);

signals:
    void BeforeNavigate2(const QString& url, bool& cancel);
    void NavigateComplete2(const QString& url);
    void DocumentComplete(const QString& url);
    void TitleChange(const QString& text);
    void CommandStateChange(int command, bool enabled);
    void ProgressChange(int progress, int progressMax);
    void StatusTextChange(const QString& text);

private:
    struct Location {
        enum Kind { Folder, Page, Error } kind = Page;
        QString url;         // folder: its path or parsing name; page: the address; error: the res:// text
        ItemIdList pidl;     // folders
        bool sameAs(const Location& other) const;
    };

    Location locate(const QString& text) const;
    static Location folderLocation(const ItemIdList& pidl);
    // Announces, shows and records a location; historyIndex >= 0 moves within the history, and
    // userMove marks a back or forward move the user asked for.
    void go(const Location& location, int historyIndex, bool userMove);
    void show(const Location& location);
    void record(const Location& location, int historyIndex);
    void complete(quint64 serial);
    void showError(const QString& address);
    void ensurePage();
    void onPageFinished(bool ok);
    void reportCommands();

    QStackedLayout* m_stack = nullptr;
    ShellFolderView* m_folderView = nullptr;
    QLabel* m_errorView = nullptr;
    QPointer<WebPage> m_page;
    QList<Location> m_history;
    int m_index = -1;
    // The history entry a back or forward move is heading for while its host is asked.
    int m_historyTarget = -1;
    bool m_historyTaken = false;
    bool m_pageRequested = false;    // the page's load was asked for by us, not by a link
    quint64 m_serial = 0;
    bool m_completing = false;       // a folder or error page shown whose completion is still due
    QString m_title;
};

} // namespace platform
