/*
 * Shows a local file in a QTextBrowser: .htm and .html as rich text, anything else as plain text,
 * read as UTF-8 and capped at 16 MiB. load emits loadStarted at once; the title, progress and
 * finish follow from the event loop. Followed links re-enter load.
 */
#include "platform/browser/TextPage.h"

#include <QFile>
#include <QFileInfo>
#include <QTextBrowser>
#include <QTimer>
#include <QVBoxLayout>

namespace platform {

TextPage::TextPage(QWidget* parent) : WebPage(parent), m_view(new QTextBrowser(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    // The keyboard goes to the view whenever the page is given it.
    setFocusProxy(m_view);
    // Clicks reach anchorClicked instead, where a relative link is resolved against the current
    // address and loaded through load.
    m_view->setOpenLinks(false);
    connect(m_view, &QTextBrowser::anchorClicked, this, [this](const QUrl& link) {
        load(m_url.resolved(link));
        emit urlChanged(m_url);
    });
}

void TextPage::load(const QUrl& url)
{
    m_url = url;
    emit loadStarted();
    QFile file(url.toLocalFile());
    // A non-local address fails here and leaves the previous text on show; loadFinished(false)
    // follows.
    const bool ok = url.isLocalFile() && file.open(QIODevice::ReadOnly);
    if (ok) {
        // Bytes past 16 MiB are dropped.
        const QByteArray bytes = file.read(16 * 1024 * 1024);
        const QString suffix = QFileInfo(file.fileName()).suffix().toLower();
        if (suffix == u"htm" || suffix == u"html")
            m_view->setHtml(QString::fromUtf8(bytes));
        else
            m_view->setPlainText(QString::fromUtf8(bytes));
        // An HTML <title> wins; otherwise the file name is the title.
        m_title = m_view->documentTitle().isEmpty() ? QFileInfo(file.fileName()).fileName() : m_view->documentTitle();
    }
    // Reported from the event loop, as a real page load would be.
    QTimer::singleShot(0, this, [this, ok] {
        if (ok)
            emit titleChanged(m_title);
        emit loadProgress(100);
        emit loadFinished(ok);
    });
}

} // namespace platform
