/*
 * This is the find window: a single instance reused through Show, a form read and checked through
 * cFindForm, and a cFileSearch whose signals feed the result model, the status label and the
 * problems list. Find validates the criteria, stops any running search, clears the old output,
 * starts the new search and records it in history. onFinished then reports the count and time and
 * restores the buttons. Results can be fed to the active panel as a list, revealed in it, or
 * opened; archive members are first extracted on a worker.
 */
#include "app/find/fFind.h"

#include "app/find/cFindForm.h"
#include "app/find/cFindHistory.h"
#include "app/find/cMatchLineDelegate.h"
#include "app/find/cPanelReveal.h"
#include "app/find/engine/cMemberCopy.h"
#include "common/mmFile.h"
#include "common/ui/mmShellMenu.h"
#include "folderbrowser/BrivoFolderBrowser.h"
#include "platform/browser/ShellFolderView.h"
#include "platform/core/FileName.h"
#include "platform/core/OffThread.h"
#include "platform/core/SystemErrorText.h"
#include "platform/launch/Launch.h"
#include "platform/launch/TextEditor.h"
#include "platform/shell/SearchResultFolders.h"

#include "ui_fFind.h"

#include <QAbstractItemView>
#include <QDateTime>
#include <QDir>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLocale>
#include <QPointer>
#include <QSet>

#include <cerrno>

namespace {

constexpr quint32 PickFolderFlags = 0x1001;   // file-system folders only, with a text box

// The QPointer becomes null once the window deletes itself on close (WA_DeleteOnClose), so Show
// then builds a new one.
QPointer<fFind> s_window;
// The feed counter numbers the panel titles and keeps counting for the whole process, across
// windows.
int s_fed = 0;

QString count(qint64 n)
{
    return QLocale::system().toString(n);
}

// Where a search starts: the active panel's folder, else the home folder.
QString startFolder(BrivoFolderBrowser* panel)
{
    const QString url = panel ? panel->SelFolder_URL() : QString();
    // The panel's folder is used only when it is a local path beginning with "/".
    return url.startsWith(u'/') ? url : QDir::homePath() + u'/';
}

} // namespace

fFind* fFind::Show(QWidget* owner, const ActivePanel& activePanel)
{
    if (!s_window) {
        s_window = new fFind(owner, activePanel);
        s_window->SetSearchIn(startFolder(activePanel()));
    } else if (!s_window->Searching()) {
        s_window->SetSearchIn(startFolder(activePanel()));
    }
    s_window->show();
    s_window->raise();
    s_window->activateWindow();
    s_window->ui->cmbNames->setFocus();
    return s_window;
}

fFind::fFind(QWidget* owner, ActivePanel activePanel)
    : QWidget(owner, Qt::Window), ui(std::make_unique<Ui::fFind>()), m_activePanel(std::move(activePanel))
{
    ui->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    m_form = new cFindForm(*ui, this);
    if (owner)
        resize(qMax(760, owner->width() * 3 / 4), qMax(520, owner->height() * 3 / 4));
    setupResults();
    ui->cmbNames->addItems({QStringLiteral("*"), QStringLiteral("*.txt;*.md"), QStringLiteral("*;!*.bak;!*~")});
    ui->cmbNames->setEditText(QStringLiteral("*"));
    m_history = cFindHistory::Load();
    showHistory();
    connect(ui->cmdFind, &QPushButton::clicked, this, &fFind::Find);
    connect(ui->cmdStop, &QPushButton::clicked, this, &fFind::StopSearch);
    connect(ui->cmdFeed, &QPushButton::clicked, this, &fFind::FeedToPanel);
    connect(ui->cmdClose, &QPushButton::clicked, this, &QWidget::close);
    connect(ui->cmdBrowse, &QPushButton::clicked, this, &fFind::browse);
    connect(ui->cmdProblems, &QPushButton::toggled, ui->txtProblems, &QWidget::setVisible);
    for (QComboBox* box : {ui->cmbNames, ui->cmbText}) {
        box->setInsertPolicy(QComboBox::NoInsert);   // what was searched for is kept once, first
        connect(box->lineEdit(), &QLineEdit::returnPressed, this, &fFind::Find);
    }
    connect(ui->txtSearchIn, &QLineEdit::returnPressed, this, &fFind::Find);
    // Picking a history entry fills the form; the index check ignores the -1 of a cleared box.
    connect(ui->cmbHistory, &QComboBox::activated, this, [this](int index) {
        if (index >= 0 && index < m_history.size())
            m_form->Show(m_history.at(index));
    });
    connect(&m_search, &cFileSearch::Listed, this, &fFind::onListed);
    connect(&m_search, &cFileSearch::Progress, this, &fFind::onProgress);
    connect(&m_search, &cFileSearch::Problems, this, &fFind::onProblems);
    connect(&m_search, &cFileSearch::Finished, this, &fFind::onFinished);
}

fFind::~fFind() = default;

void fFind::setupResults()
{
    QTreeView* list = ui->LVResults;
    list->setModel(&m_results);
    list->setItemDelegateForColumn(cFindResultModel::TextColumn, new cMatchLineDelegate(list));
    // Unsorted, in the order found, until a column is chosen.
    list->header()->setSortIndicator(-1, Qt::AscendingOrder);
    list->setSortingEnabled(true);
    list->header()->setStretchLastSection(true);
    // A date of two-digit parts at its widest, so no time is cut short.
    const QString latest = QLocale::system().toString(QDateTime(QDate(2028, 12, 28), QTime(23, 58)), QLocale::ShortFormat);
    // The widths apply to columns 0–3; the last is the measured date text plus 24 pixels of
    // padding.
    const int widths[] = {200, 260, 70, list->fontMetrics().horizontalAdvance(latest) + 24};
    for (int column = 0; column < 4; ++column)
        list->setColumnWidth(column, widths[column]);
    // The filter lets Enter, F3 and F4 reach eventFilter before the view handles them.
    list->installEventFilter(this);
    connect(list, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) { OpenResult(index.row()); });
}

void fFind::SetSearchIn(const QString& folders)
{
    ui->txtSearchIn->setText(folders);
}

void fFind::showHistory()
{
    ui->cmbHistory->clear();
    for (const FindCriteria& criteria : std::as_const(m_history))
        ui->cmbHistory->addItem(cFindHistory::Describe(criteria));
    ui->cmbHistory->setPlaceholderText(m_history.isEmpty() ? QStringLiteral("(none yet)")
                                                            : QStringLiteral("(choose one to fill in the form)"));
    ui->cmbHistory->setCurrentIndex(-1);
}

void fFind::browse()
{
    const QString folder = mmShellMenu::BrowseForFolder(this, QStringLiteral("Search in"), PickFolderFlags, {});
    if (!folder.isEmpty())
        SetSearchIn(mmFile::AddTrailingSeparator(folder));
}

void fFind::Find()
{
    const std::optional<FindCriteria> criteria = m_form->Read();
    if (!criteria)
        return;
    // Checking before Stop means that an invalid form leaves a running search and its results
    // untouched.
    if (const common::Status check = cFileSearch::Check(*criteria); !check.ok()) {
        m_form->ShowError(check.error());
        return;
    }
    m_search.Stop();
    m_results.Clear();
    m_problems.clear();
    ui->txtProblems->clear();
    // Calling it with an empty list, after m_problems has been cleared, resets the label and hides
    // the problems button.
    onProblems({});
    if (const common::Status started = m_search.Start(*criteria); !started.ok()) {
        m_form->ShowError(started.error());
        return;
    }
    // The clock starts only after a successful Start, so onFinished measures the search itself.
    m_clock.start();
    m_described = cFindHistory::Describe(*criteria, false);
    m_history = cFindHistory::Remember(*criteria);
    showHistory();
    rememberTyped(*criteria);
    setSearching(true);
}

void fFind::rememberTyped(const FindCriteria& criteria)
{
    // The boxes offer what was typed before; the texts typed stay in them.
    const std::pair<QComboBox*, QString> boxes[] = {{ui->cmbNames, criteria.Names}, {ui->cmbText, criteria.Text}};
    for (const auto& [box, text] : boxes) {
        // Empty texts, and texts already present (exact, case-sensitive), are not added again; a
        // new one goes to the top.
        if (text.isEmpty() || box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive) >= 0)
            continue;
        box->insertItem(0, text);
        box->setEditText(text);
    }
}

void fFind::StopSearch()
{
    m_search.Stop();
}

void fFind::setSearching(bool searching)
{
    ui->cmdFind->setEnabled(!searching);
    ui->cmdStop->setEnabled(searching);
    // Feed depends only on having rows, so it also stays usable while a search runs.
    ui->cmdFeed->setEnabled(m_results.rowCount() > 0);
}

void fFind::onListed(const FindResults& results)
{
    m_results.Append(results);
    ui->cmdFeed->setEnabled(true);
}

void fFind::onProgress(qint64 found, const QString& folder)
{
    // An update with no folder leaves the last label in place.
    if (!folder.isEmpty())
        ui->lblStatus->setText(QStringLiteral("Searching %1 - %2 found").arg(folder, count(found)));
}

void fFind::onFinished(bool stopped)
{
    // Flush comes before setSearching, which reads rowCount to enable Feed.
    m_results.Flush();
    const QString found = count(m_search.Count());
    const QString seconds = QLocale::system().toString(double(m_clock.elapsed()) / 1000.0, 'f', 1);
    ui->lblStatus->setText(stopped ? QStringLiteral("Stopped: %1 found").arg(found)
                                   : QStringLiteral("%1 found in %2 s").arg(found, seconds));
    setSearching(false);
}

// New problems are appended to the text. The counts are then taken from every problem so far; for
// example, 2 unreadable folders and 3 others give "2 folder(s) could not be read, 3 item(s)
// skipped". With none, the label is empty and the button is hidden and unchecked, and the toggled
// connection hides the list as well.
void fFind::onProblems(const FindProblems& problems)
{
    m_problems += problems;
    for (const FindProblem& problem : problems)
        ui->txtProblems->appendPlainText(problemText(problem));
    int folders = 0;
    for (const FindProblem& problem : std::as_const(m_problems))
        folders += problem.What == FindProblem::Kind::UnreadableFolder ? 1 : 0;
    const qsizetype others = m_problems.size() - folders;
    QStringList parts;
    if (folders > 0)
        parts << QStringLiteral("%1 folder(s) could not be read").arg(folders);
    if (others > 0)
        parts << QStringLiteral("%1 item(s) skipped").arg(others);
    ui->lblProblems->setText(parts.join(QStringLiteral(", ")));
    ui->cmdProblems->setVisible(!m_problems.isEmpty());
    if (m_problems.isEmpty())
        ui->cmdProblems->setChecked(false);
}

QString fFind::problemText(const FindProblem& problem)
{
    const QString reason = platform::SystemErrorText(problem.Error);
    switch (problem.What) {
    case FindProblem::Kind::UnreadableFolder:
        return QStringLiteral("Could not read %1: %2").arg(problem.Path, reason);
    case FindProblem::Kind::SkippedFile:
        // A skipped file with error 0 means it changed while it was read.
        return problem.Error ? QStringLiteral("Skipped %1: %2").arg(problem.Path, reason)
                             : QStringLiteral("Skipped %1: it changed while it was read").arg(problem.Path);
    case FindProblem::Kind::LinkLoop:
        return QStringLiteral("Not entered again: %1 leads to a folder already searched").arg(problem.Path);
    case FindProblem::Kind::Encrypted:
        return QStringLiteral("Skipped %1: it is encrypted").arg(problem.Path);
    }
    // This covers a Kind outside the cases above.
    return problem.Path;
}

void fFind::FeedToPanel()
{
    m_results.Flush();
    BrivoFolderBrowser* panel = m_activePanel();
    if (!panel || m_results.rowCount() == 0)
        return;
    // Members of archives are shown as their archives: a panel works on files.
    QList<platform::SearchResultItem> items;
    QSet<QString> seen;
    // Members of one archive collapse into a single entry for that archive, for example two
    // members of "a.zip" give one "a.zip". Such entries are never folders and carry size and date
    // 0.
    for (const FindResult& result : m_results.Results()) {
        const QString path = result.InArchive() ? result.Archive : result.Path();
        if (seen.contains(path))
            continue;
        seen.insert(path);
        const bool whole = !result.InArchive();
        items.append({platform::EncodeFileName(path), whole && result.IsFolder, whole ? quint64(result.Size) : 0,
                      whole ? result.Modified : 0});
    }
    // Example: the third feed gets the title "Search Results 3: " followed by the description of
    // the search.
    const QString title = QStringLiteral("Search Results %1: %2").arg(++s_fed).arg(m_described);
    panel->NavigateTV(platform::SearchResultFolders::add(title, items));
    panel->window()->activateWindow();
    panel->folderView()->itemView()->setFocus();
}

void fFind::OpenResult(int row)
{
    if (row < 0 || row >= m_results.rowCount())
        return;
    const FindResult& result = m_results.Result(row);
    const QString path = result.InArchive() ? result.Archive : result.Path();
    BrivoFolderBrowser* panel = m_activePanel();
    // The panel may be null here; it is passed as it is.
    cPanelReveal::Reveal(panel, mmFile::ParentPart(path), mmFile::LastPart(path));
    if (panel)
        panel->window()->activateWindow();
}

void fFind::ViewResult(int row, bool edit)
{
    if (row < 0 || row >= m_results.rowCount())
        return;
    const FindResult& result = m_results.Result(row);
    // An archive folder entry is not extracted; it falls through and opens the archive itself.
    if (result.InArchive() && !result.IsFolder) {
        viewMember(result, edit);
        return;
    }
    const QString path = result.InArchive() ? result.Archive : result.Path();
    // F4 opens the text editor only for files; folders always go to the desktop handler.
    if (edit && !result.IsFolder)
        platform::OpenInTextEditor(path);
    else
        platform::OpenWithDesktop(path);
}

// A member is brought out of its archive on a worker (a large one takes a while), each time
// into a folder of its own so that two members of one name never meet.
void fFind::viewMember(const FindResult& result, bool edit)
{
    const QString archive = result.Archive;
    // Example: archive "/x/a.zip" and Path "/x/a.zip/doc/r.txt" give the member "doc/r.txt".
    const QString member = result.Path().mid(archive.size() + 1);
    // Each view gets the next numbered subfolder of m_viewed.
    const QString folder = m_viewed.path() + QStringLiteral("/%1").arg(++m_viewCount);
    ui->lblStatus->setText(QStringLiteral("Extracting %1...").arg(result.Name));
    platform::RunOffThread<common::Result<QString>>(
        this,
        [archive, member, folder]() -> common::Result<QString> {
            // A folder that cannot be made is reported as EACCES with the member's name.
            if (!QDir().mkpath(folder))
                return common::Error{EACCES, member};
            return cMemberCopy::CopyOut(archive, member, folder);
        },
        [this, edit](common::Result<QString> file) {
            // On failure the status shows the member and the system's error text; on success it is
            // cleared and the file is opened.
            if (!file) {
                ui->lblStatus->setText(QStringLiteral("%1: %2").arg(file.error().detail,
                                                                     platform::SystemErrorText(file.error().code)));
                return;
            }
            ui->lblStatus->clear();
            if (edit)
                platform::OpenInTextEditor(*file);
            else
                platform::OpenWithDesktop(*file);
        });
}

int fFind::currentRow() const
{
    const QModelIndex index = ui->LVResults->currentIndex();
    return index.isValid() ? index.row() : -1;
}

bool fFind::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ui->LVResults && event->type() == QEvent::KeyPress) {
        // currentRow returns -1 when nothing is current, and the row checks in OpenResult and
        // ViewResult ignore it.
        switch (static_cast<QKeyEvent*>(event)->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            OpenResult(currentRow());
            return true;
        case Qt::Key_F3:
            ViewResult(currentRow(), false);
            return true;
        case Qt::Key_F4:
            ViewResult(currentRow(), true);
            return true;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void fFind::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        // Escape first stops a running search; only a second press closes the window.
        if (Searching())
            StopSearch();
        else
            close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void fFind::closeEvent(QCloseEvent* event)
{
    // The search is stopped before the window closes and, with WA_DeleteOnClose, is deleted.
    m_search.Stop();
    QWidget::closeEvent(event);
}
