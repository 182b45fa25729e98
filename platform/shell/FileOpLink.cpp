/*
 * Implements the link's crossing between threads through a relay object made on the window's
 * thread. Reports are queued to that thread and dropped once the window has gone, while questions
 * and start block the worker until the window's thread has run them. Each queued call holds the
 * shared state through its own pointer, so it can still run and check the window after the link
 * has gone.
 */
#include "platform/shell/FileOpLink.h"

#include "platform/shell/FileOpProgress.h"

#include <QMetaObject>
#include <QObject>

namespace platform {

FileOpLink::FileOpLink(Window* window)
    : m_shared(std::make_shared<Shared>()), m_relay(new QObject, [](QObject* relay) { relay->deleteLater(); })
{
    m_shared->window = window;
}

FileOpLink::~FileOpLink() = default;

void FileOpLink::detach()
{
    m_shared->window = nullptr;
    cancel();
}

void FileOpLink::post(std::function<void(Window&)> call)
{
    QMetaObject::invokeMethod(m_relay.get(), [shared = m_shared, call = std::move(call)] {
        if (shared->window)
            call(*shared->window);
    }, Qt::QueuedConnection);
}

Answer FileOpLink::ask(const Question& question)
{
    Answer answer = dismissedAnswer(question);
    // A question that arrives after Cancel is not asked: it is answered as a closed box.
    QMetaObject::invokeMethod(m_relay.get(), [shared = m_shared, &question, &answer] {
        if (shared->window && !shared->cancelled)
            answer = FileOpUi::ask(question);
    }, Qt::BlockingQueuedConnection);
    return answer;
}

bool FileOpLink::start(const QString& title, qint64 totalBytes, int totalItems)
{
    bool started = false;
    QMetaObject::invokeMethod(m_relay.get(), [shared = m_shared, &title, &started, totalBytes, totalItems] {
        started = shared->window && !shared->cancelled && shared->window->start(title, totalBytes, totalItems);
    }, Qt::BlockingQueuedConnection);
    // Cancel is read again after the wait, since it may have been pressed while the window was
    // starting.
    return started && !cancelled();
}

void FileOpLink::counting(const QString& title, int items, qint64 bytes)
{
    post([title, items, bytes](Window& window) { window.counting(title, items, bytes); });
}

void FileOpLink::progress(const QString& from, const QString& to, qint64 bytesDone, int itemsDone)
{
    post([from, to, bytesDone, itemsDone](Window& window) { window.progress(from, to, bytesDone, itemsDone); });
}

void FileOpLink::announce(quint32 event, const QByteArray& path1, const QByteArray& path2)
{
    post([event, path1, path2](Window& window) { window.announce(event, path1, path2); });
}

void FileOpLink::finished(const FileOpResult& result)
{
    post([result](Window& window) { window.finished(result); });
}

} // namespace platform
