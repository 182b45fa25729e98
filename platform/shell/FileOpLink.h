#pragma once

#include "platform/prompt/Prompt.h"
#include "platform/shell/FileOperation.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

class QObject;

namespace platform {

// What a file operation's worker and the window's thread share. The worker's reports are posted
// to the window's thread; its questions wait there for their answer (the worker waits, never the
// window); Cancel is a flag the worker reads between steps. The link lives as long as either side
// holds it: a worker left behind on a hung mount keeps it until its call returns.
class FileOpLink {
public:
    // The window's side, called on the window's thread only.
    class Window {
    public:
        virtual ~Window() = default;
        virtual void counting(const QString& title, int items, qint64 bytes) = 0;
        // The count is done; false when the operation was cancelled meanwhile.
        virtual bool start(const QString& title, qint64 totalBytes, int totalItems) = 0;
        virtual void progress(const QString& from, const QString& to, qint64 bytesDone, int itemsDone) = 0;
        virtual void announce(quint32 event, const QByteArray& path1, const QByteArray& path2) = 0;
        virtual void finished(const FileOpResult& result) = 0;
    };

    // Made on the window's thread, which the reports go to.
    explicit FileOpLink(Window* window);
    ~FileOpLink();

    // The window's thread: the window goes away; reports and questions from now on are dropped.
    void detach();
    // Any thread.
    void cancel() { m_shared->cancelled = true; }
    bool cancelled() const { return m_shared->cancelled; }

    // The worker's thread.
    Answer ask(const Question& question);
    bool start(const QString& title, qint64 totalBytes, int totalItems);
    void counting(const QString& title, int items, qint64 bytes);
    void progress(const QString& from, const QString& to, qint64 bytesDone, int itemsDone);
    void announce(quint32 event, const QByteArray& path1, const QByteArray& path2);
    void finished(const FileOpResult& result);

private:
    // What the posted calls hold: never the link itself, whose end posts an event (a call dropped
    // undelivered is destroyed where Qt holds its event lock).
    struct Shared {
        std::atomic_bool cancelled{false};
        Window* window = nullptr;   // read and written on the window's thread only
    };
    void post(std::function<void(Window&)> call);

    std::shared_ptr<Shared> m_shared;
    std::unique_ptr<QObject, void (*)(QObject*)> m_relay;
};

} // namespace platform
