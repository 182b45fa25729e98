#pragma once

#include "app/find/cFindResultModel.h"
#include "app/find/engine/FindCriteria.h"
#include "app/find/engine/cFileSearch.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QWidget>

#include <functional>
#include <memory>

class BrivoFolderBrowser;
class cFindForm;

namespace Ui {
class fFind;
}

// Find Files/Folders/Text: searches folders for names, text, sizes and dates with the search
// engine and lists what it finds as it comes. A result opens in the active panel with the file
// selected (Enter, double click) or in the desktop's viewer or editor (F3, F4), and "Feed to
// panel" shows every result in the active panel as a folder of its own.
class fFind : public QWidget {
    Q_OBJECT
public:
    // The panel that is active when the window needs one.
    using ActivePanel = std::function<BrivoFolderBrowser*()>;

    // Opens the window, or brings up the one that is open, searching in the active panel's folder.
    static fFind* Show(QWidget* owner, const ActivePanel& activePanel);

    fFind(QWidget* owner, ActivePanel activePanel);
    ~fFind() override;

    void SetSearchIn(const QString& folders);
    bool Searching() const { return m_search.Running(); }
    const cFindResultModel& Results() const { return m_results; }

    void Find();
    void StopSearch();
    void FeedToPanel();
    // The row's folder in the active panel with the item selected (a member: its archive).
    void OpenResult(int row);
    void ViewResult(int row, bool edit);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setupResults();
    void showHistory();
    void browse();
    void onListed(const FindResults& results);
    void onProgress(qint64 count, const QString& folder);
    void onProblems(const FindProblems& problems);
    void onFinished(bool stopped);
    void setSearching(bool searching);
    void rememberTyped(const FindCriteria& criteria);
    int currentRow() const;
    static QString problemText(const FindProblem& problem);
    void viewMember(const FindResult& result, bool edit);

    std::unique_ptr<Ui::fFind> ui;
    ActivePanel m_activePanel;
    cFindForm* m_form = nullptr;
    cFileSearch m_search;
    cFindResultModel m_results;
    QList<FindCriteria> m_history;
    FindProblems m_problems;
    QString m_described;
    QElapsedTimer m_clock;
    // Members of archives brought out for a viewer; they go with the window.
    QTemporaryDir m_viewed{QDir::tempPath() + QStringLiteral("/duopane-find-XXXXXX")};
    int m_viewCount = 0;
};
