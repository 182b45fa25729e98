#include "platform/browser/webengine/WebEnginePage.h"

#include "platform/prompt/Prompt.h"

#include <QPageLayout>
#include <QPageSize>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <unistd.h>
#include <QWebEngineDownloadRequest>

namespace platform {

WebEnginePage::WebEnginePage(QWidget* parent) : WebPage(parent), m_view(new QWebEngineView(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    // The keyboard goes to the view whenever the page is given it.
    setFocusProxy(m_view);
    connect(m_view, &QWebEngineView::loadStarted, this, [this] {
        m_loading = true;
        emit loadStarted();
    });
    connect(m_view, &QWebEngineView::loadProgress, this, &WebPage::loadProgress);
    connect(m_view, &QWebEngineView::loadFinished, this, [this](bool ok) {
        m_loading = false;
        emit loadFinished(ok);
    });
    connect(m_view, &QWebEngineView::titleChanged, this, &WebPage::titleChanged);
    connect(m_view, &QWebEngineView::urlChanged, this, &WebPage::urlChanged);
    connect(m_view->page(), &QWebEnginePage::linkHovered, this, &WebPage::statusTextChanged);
}

void WebEnginePage::load(const QUrl& url)
{
    m_view->load(url);
}

void WebEnginePage::stop()
{
    m_view->stop();
}

void WebEnginePage::reload()
{
    m_view->reload();
}

namespace {

// The file the user chooses for a page, or "" when the question was cancelled.
QString askFile(const QString& title, const QString& filter)
{
    Question question;
    question.kind = QuestionKind::SaveFile;
    question.title = title;
    question.details.insert(QStringLiteral("filter"), filter);
    const Answer answer = ask(question);
    return answer.choice == 1 ? answer.value.toString() : QString();
}

} // namespace

void WebEnginePage::print()
{
    // Printing asks where to put the page: a PDF file of the user's choice.
    const QString file = askFile(QStringLiteral("Print"), QStringLiteral("PDF (*.pdf)"));
    if (!file.isEmpty())
        m_view->page()->printToPdf(file, QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, {}));
}

void WebEnginePage::saveAs()
{
    const QString file = askFile(QStringLiteral("Save As"), QStringLiteral("HTML (*.html *.htm)"));
    if (!file.isEmpty())
        m_view->page()->save(file, QWebEngineDownloadRequest::CompleteHtmlSaveFormat);
}

QString WebEnginePage::title() const
{
    return m_view->title();
}

QUrl WebEnginePage::url() const
{
    return m_view->url();
}

} // namespace platform

extern "C" Q_DECL_EXPORT platform::WebPage* duopaneCreateWebPage(QWidget* parent)
{
    // The engine's sandbox refuses to run as root, and there is no GPU without a display.
    if (::geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    if (qgetenv("QT_QPA_PLATFORM") == "offscreen" && !qgetenv("QTWEBENGINE_CHROMIUM_FLAGS").contains("--disable-gpu"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", qgetenv("QTWEBENGINE_CHROMIUM_FLAGS") + " --disable-gpu");
    return new platform::WebEnginePage(parent);
}
