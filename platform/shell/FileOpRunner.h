#pragma once

#include "platform/shell/FileOpLink.h"
#include "platform/shell/FileOpProgress.h"
#include "platform/shell/FileOperation.h"

#include <QEventLoop>

#include <memory>
#include <optional>
#include <thread>

namespace platform {

// The window's side of one file operation: starts the engine on a worker thread, asks its questions,
// keeps the progress window current and announces the changes, and waits in an event loop of its
// own until the worker is done. After Cancel a worker held by a hung call is waited for a moment
// only, then left to end by itself (it removes what it half wrote when its call returns).
class FileOpRunner : public FileOpLink::Window {
public:
    explicit FileOpRunner(const FileOpRequest& request);
    ~FileOpRunner() override;

    FileOpResult run();

    void counting(const QString& title, int items, qint64 bytes) override;
    bool start(const QString& title, qint64 totalBytes, int totalItems) override;
    void progress(const QString& from, const QString& to, qint64 bytesDone, int itemsDone) override;
    void announce(quint32 event, const QByteArray& path1, const QByteArray& path2) override;
    void finished(const FileOpResult& result) override;

private:
    // Reads the progress window's Cancel; true once the operation is cancelled.
    bool cancelNoted();
    void cancel();
    void leaveLoop();

    FileOpRequest m_request;
    std::unique_ptr<FileOpProgress> m_progress;
    std::shared_ptr<FileOpLink> m_link;
    std::thread m_worker;
    QEventLoop m_loop;
    bool m_cancelled = false;
    std::optional<FileOpResult> m_result;
    QString m_from;
    QString m_to;
    int m_itemsDone = 0;
};

} // namespace platform
