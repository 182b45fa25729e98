#pragma once

#include "platform/core/FolderListing.h"

#include <QList>
#include <QObject>

#include <memory>
#include <thread>

namespace platform {

// Reads a file-system folder on a thread of its own and hands its entries to the UI thread in
// batches, so a folder of a hundred thousand entries never freezes the window. Dropping the loader
// (or calling cancel) stops the delivery; entries of a cancelled load never arrive. The thread
// stops after its current read, which a dead network share can hold for ever: it is waited for a
// moment only, then left to end by itself.
class FolderLoader : public QObject {
    Q_OBJECT
public:
    explicit FolderLoader(QObject* parent = nullptr);
    ~FolderLoader() override;

    void start(const QString& folder);
    void cancel();

signals:
    void batch(const QList<platform::FolderEntry>& entries);
    // ok is false when the folder could not be read.
    void finished(bool ok);

private:
    struct Run;
    void deliver(QList<FolderEntry> entries, bool last, bool ok);

    std::shared_ptr<Run> m_run;
    std::thread m_thread;
    bool m_mayHang = false;
};

} // namespace platform
