#pragma once

#include "archiver/engine/cArcJob.h"

#include <QString>

#include <functional>

struct cArchiveSession;

// What the archive browser's helpers need of it: its archive, the folder it shows, a run on a
// worker with the progress window, and a fresh listing.
class ArcBrowserHost {
public:
    virtual ~ArcBrowserHost() = default;

    virtual const cArchiveSession& ShownArchive() const = 0;
    // The folder key shown, "\" for the root.
    virtual QString CurrentKey() const = 0;
    // Runs work on a worker; false when a run is going already.
    virtual bool RunWork(cArcJob::Work work, const QString& errorTitle,
        std::function<void(const common::Status&)> done) = 0;
    virtual void FillControl(const QString& sRoot) = 0;
};
