/*
 * Hosts a navigation view that shows a shell folder, a web page or an error text in one stacked
 * layout, with back and forward history. Each navigation turns text or an item id list into a
 * Location, then offers its URL through BeforeNavigate2 so the host can cancel. If not cancelled,
 * the Location is shown and recorded in m_history. Folders and errors report completion from a
 * queued call, and pages report it from loadFinished. A serial number, bumped by every navigation
 * and by Stop, makes an outdated completion do nothing. The web page is created only when a page
 * is first shown.
 */
#include "platform/browser/BrowserControl.h"

#include "platform/browser/WebPageFactory.h"
#include "platform/core/FileSystem.h"
#include "platform/shell/ShellNamespace.h"
#include "platform/shell/ShellTypes.h"

#include <QLabel>
#include <QStackedLayout>
#include <QTimer>
#include <QUrl>

namespace platform {

namespace {

// Filesystem folders are named by their path; others, which have none, by their parsing name.
QString folderUrl(const ItemIdList& pidl)
{
    const QString path = ShellNamespace::path(pidl);
    return path.isEmpty() ? ShellNamespace::displayName(pidl, SHGDN_FORPARSING) : path;
}

// Local files are named by their paths, as the host's tests for files expect.
QString addressOf(const QUrl& url)
{
    return url.isLocalFile() ? url.toLocalFile() : url.toString();
}

// Text starting with '/' is a local path; anything else is parsed as a URL.
QUrl urlOf(const QString& address)
{
    return address.startsWith(u'/') ? QUrl::fromLocalFile(address) : QUrl(address);
}

QString localPathOf(const QString& text)
{
    if (text.startsWith(u'/'))
        return text;
    const QUrl url(text);
    return url.isLocalFile() ? url.toLocalFile() : QString();
}

} // namespace

// Item id lists are not compared, so two folders with the same URL count as one place.
bool BrowserControl::Location::sameAs(const Location& other) const
{
    return kind == other.kind && url == other.url;
}

BrowserControl::BrowserControl(QWidget* parent)
    : QWidget(parent), m_stack(new QStackedLayout(this)), m_folderView(new ShellFolderView(this)),
      m_errorView(new QLabel(this))
{
    m_stack->setContentsMargins(0, 0, 0, 0);
    // Added first, the folder view is the one shown before any navigation.
    m_stack->addWidget(m_folderView);
    m_errorView->setAlignment(Qt::AlignCenter);
    m_errorView->setWordWrap(true);
    // Plain text, so an address is never read as markup.
    m_errorView->setTextFormat(Qt::PlainText);
    m_errorView->setAutoFillBackground(true);
    m_stack->addWidget(m_errorView);
    connect(m_folderView, &ShellFolderView::sizeTextChanged, this, &BrowserControl::StatusTextChange);
}

BrowserControl::~BrowserControl() = default;

QString BrowserControl::errorPageUrl(const QString& address)
{
    // The failed address follows the '#', where show reads it back.
    return QStringLiteral("res://duopane/navcancl.htm#") + address;
}

BrowserControl::Location BrowserControl::folderLocation(const ItemIdList& pidl)
{
    Location location;
    location.kind = Location::Folder;
    location.pidl = pidl;
    location.url = folderUrl(pidl);
    return location;
}

// '::' names go through the shell parser. A folder path becomes a folder location, an existing
// file a location holding its path with the kind left at its default, and about: or any scheme URL
// is taken as it stands. Anything else, including a missing path or a name the shell cannot parse,
// gives an error location.
BrowserControl::Location BrowserControl::locate(const QString& text) const
{
    Location location;
    if (text.startsWith(u"::")) {
        const ItemIdList pidl = ShellNamespace::parse(text);
        if (!pidl.isNull())
            return folderLocation(pidl);
    } else if (const QString path = localPathOf(text); !path.isEmpty()) {
        if (fs::IsFolder(path)) {
            const ItemIdList pidl = ShellNamespace::parse(path);
            if (!pidl.isNull())
                return folderLocation(pidl);
        } else if (fs::Exists(path)) {
            location.url = path;
            return location;
        }
    } else if (text.startsWith(u"about:", Qt::CaseInsensitive) || text.contains(u"://")) {
        location.url = text;
        return location;
    }
    location.kind = Location::Error;
    location.url = errorPageUrl(text);
    return location;
}

void BrowserControl::Navigate(const QString& url)
{
    go(locate(url), -1, false);
}

void BrowserControl::Navigate2(const ItemIdList& pidl)
{
    if (pidl.isNull())
        return;
    go(folderLocation(pidl), -1, false);
}

void BrowserControl::go(const Location& location, int historyIndex, bool userMove)
{
    // A host that answers a back or forward move by navigating to the same place itself (as the
    // panel does through its folder tree) completes that move rather than starting a new branch.
    if (!userMove && m_historyTarget >= 0 && location.sameAs(m_history.at(m_historyTarget))) {
        historyIndex = m_historyTarget;
        m_historyTaken = true;
    }
    // m_historyTarget is set only while the host handles BeforeNavigate2 for a back or forward
    // move, and is restored afterwards so that nested calls each see their own value.
    const int outerTarget = m_historyTarget;
    m_historyTarget = userMove ? historyIndex : -1;
    bool cancel = false;
    emit BeforeNavigate2(location.url, cancel);
    m_historyTarget = outerTarget;
    // If the host's own navigation inside the handler completed the move, that call has already
    // shown and recorded it, so this one stops.
    if (userMove) {
        const bool taken = m_historyTaken;
        m_historyTaken = false;
        if (taken)
            return;
    }
    if (cancel)
        return;
    show(location);
    record(location, historyIndex);
}

void BrowserControl::show(const Location& location)
{
    // Every navigation gets a new serial, and a completion queued for an earlier one is then
    // ignored.
    const quint64 serial = ++m_serial;
    // Folders and errors complete through a queued call; pages complete through onPageFinished.
    m_completing = location.kind != Location::Page;
    m_pageRequested = false;
    switch (location.kind) {
    case Location::Folder:
        if (m_page)
            m_page->stop();
        m_folderView->setFolder(location.pidl);
        m_stack->setCurrentWidget(m_folderView);
        m_title = ShellNamespace::displayName(location.pidl, SHGDN_NORMAL);
        // A folder view is complete once it is made; its rows arrive by themselves.
        QTimer::singleShot(0, this, [this, serial] { complete(serial); });
        break;
    case Location::Page:
        ensurePage();
        m_stack->setCurrentWidget(m_page);
        // Marks the next loadFinished as the answer to this load, not to a link followed inside
        // the page.
        m_pageRequested = true;
        m_page->load(urlOf(location.url));
        break;
    case Location::Error:
        showError(location.url.section(u'#', 1));
        // Queued so that completion comes after record, which sets the m_index that complete
        // reads.
        QTimer::singleShot(0, this, [this, serial] { complete(serial); });
        break;
    }
}

void BrowserControl::record(const Location& location, int historyIndex)
{
    // A back or forward move only moves m_index; the entries stay.
    if (historyIndex >= 0 && historyIndex < m_history.size()) {
        m_index = historyIndex;
    } else if (m_index >= 0 && location.sameAs(m_history.at(m_index))) {
        m_history[m_index] = location;   // the same place again is no new step
    } else if (location.kind != Location::Error) {
        m_history.resize(m_index + 1);
        m_history.append(location);
        m_index = int(m_history.size()) - 1;
    }
    reportCommands();
}

void BrowserControl::reportCommands()
{
    emit CommandStateChange(BackCommand, canGoBack());
    emit CommandStateChange(ForwardCommand, canGoForward());
}

void BrowserControl::complete(quint64 serial)
{
    // Outdated serials are dropped, and with nothing in history nothing is reported.
    if (serial != m_serial || m_index < 0)
        return;
    m_completing = false;
    // An error is not in history, so its URL comes from the label's property.
    const QString url = m_stack->currentWidget() == m_errorView ? m_errorView->property("url").toString()
                                                                 : m_history.at(m_index).url;
    emit NavigateComplete2(url);
    if (!m_title.isEmpty() && m_stack->currentWidget() != m_errorView)
        emit TitleChange(m_title);
    emit DocumentComplete(url);
}

void BrowserControl::showError(const QString& address)
{
    m_errorView->setText(tr("The page cannot be displayed.\n\n%1 is currently unavailable.").arg(address));
    m_errorView->setProperty("url", errorPageUrl(address));
    m_stack->setCurrentWidget(m_errorView);
}

void BrowserControl::ensurePage()
{
    if (m_page)
        return;
    // The page's title is kept even while it is hidden, but it is reported only while the page is
    // shown.
    m_page = CreateWebPage(this);
    m_stack->addWidget(m_page);
    connect(m_page, &WebPage::loadStarted, this, [this] { emit ProgressChange(0, 100); });
    connect(m_page, &WebPage::loadProgress, this, [this](int percent) { emit ProgressChange(percent, 100); });
    connect(m_page, &WebPage::loadFinished, this, &BrowserControl::onPageFinished);
    connect(m_page, &WebPage::titleChanged, this, [this](const QString& title) {
        m_title = title;
        if (m_stack->currentWidget() == m_page)
            emit TitleChange(title);
    });
    connect(m_page, &WebPage::statusTextChanged, this, &BrowserControl::StatusTextChange);
}

void BrowserControl::onPageFinished(bool ok)
{
    // A load that ends after the view has moved to a folder or an error is ignored.
    if (m_stack->currentWidget() != m_page || m_index < 0)
        return;
    const QString address = m_history.at(m_index).url;
    if (!ok) {
        m_pageRequested = false;
        bool cancel = false;
        // A failed load offers the error URL to the host. Unless cancelled, the error is shown
        // with DocumentComplete but no NavigateComplete2, and history keeps the page's address.
        emit BeforeNavigate2(errorPageUrl(address), cancel);
        if (!cancel) {
            showError(address);
            emit DocumentComplete(errorPageUrl(address));
        }
        return;
    }
    const QString now = addressOf(m_page->url());
    // A load this control did not request, ending somewhere new, is a followed link. Otherwise the
    // entry takes the address the page reached.
    if (!m_pageRequested && now != address && m_history.at(m_index).kind == Location::Page) {
        // The page followed a link: a new place in the history.
        Location location;
        location.url = now;
        record(location, -1);
    } else {
        m_history[m_index].url = now.isEmpty() ? address : now;
    }
    m_pageRequested = false;
    emit ProgressChange(100, 100);
    emit NavigateComplete2(m_history.at(m_index).url);
    emit DocumentComplete(m_history.at(m_index).url);
}

void BrowserControl::GoBack()
{
    // Back and forward are user moves to a known history index.
    if (canGoBack())
        go(m_history.at(m_index - 1), m_index - 1, true);
}

void BrowserControl::GoForward()
{
    if (canGoForward())
        go(m_history.at(m_index + 1), m_index + 1, true);
}

void BrowserControl::Stop()
{
    // A navigation stopped before it completed never reports its completion.
    if (m_completing) {
        // Bumping the serial drops the queued completion.
        ++m_serial;
        m_completing = false;
    }
    if (m_page && m_page->isLoading())
        m_page->stop();
    // A folder still being read keeps the rows it has (one on a dead share never ends by itself).
    if (showsFolder())
        m_folderView->model().stop();
}

void BrowserControl::Refresh()
{
    Refresh2(1);
}

void BrowserControl::Refresh2(int)
{
    if (showsFolder())
        m_folderView->model().reload();
    else if (m_page && m_stack->currentWidget() == m_page)
        m_page->reload();
}

void BrowserControl::ExecWB(int command, int)
{
    // Print and save apply only while a page is shown.
    if (!m_page || m_stack->currentWidget() != m_page)
        return;
    if (command == PrintCommand)
        m_page->print();
    else if (command == SaveAsCommand)
        m_page->saveAs();
}

bool BrowserControl::Busy() const
{
    // A completion still queued counts as busy.
    if (m_completing)
        return true;
    if (m_page && m_stack->currentWidget() == m_page)
        return m_page->isLoading();
    return showsFolder() && m_folderView->model().isLoading();
}

QWidget* BrowserControl::currentView() const
{
    return m_stack->currentWidget();
}

bool BrowserControl::showsFolder() const
{
    return m_stack->currentWidget() == m_folderView;
}

QString BrowserControl::LocationName() const
{
    if (m_index < 0)
        return {};
    const Location& here = m_history.at(m_index);
    // Folders are named by the shell; pages by their title, or by their URL when there is no
    // title.
    if (here.kind == Location::Folder)
        return ShellNamespace::displayName(here.pidl, SHGDN_NORMAL);
    return m_title.isEmpty() ? here.url : m_title;
}

QString BrowserControl::LocationURL() const
{
    return m_index < 0 ? QString() : m_history.at(m_index).url;
}

} // namespace platform
