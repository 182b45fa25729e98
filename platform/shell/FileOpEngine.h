#pragma once

#include "platform/shell/FileOpLink.h"
#include "platform/shell/FileOpQuestions.h"
#include "platform/shell/FileOperation.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>

#include <functional>
#include <memory>

#include <sys/stat.h>

namespace platform {

// Carries out one file operation on a worker thread: expands the sources, copies, moves, deletes or
// renames, and through its link asks the shell's questions, reports progress (now and then, never
// per file) and announces what changed. Cancel is read between files and between chunks of one.
class FileOpEngine {
public:
    // counts: whether a progress window wants the totals before the work starts.
    FileOpEngine(const FileOpRequest& request, std::shared_ptr<FileOpLink> link, bool counts);
    FileOpResult run();

private:
    enum class Resolution { Replace, Skip, Stop };

    QList<QByteArray> expandSources() const;
    void perform(const QList<QByteArray>& sources);
    QByteArray absolute(const QString& path) const;
    bool prepareTarget(const QList<QByteArray>& sources, QByteArray* folder, QByteArray* asName);
    void transferTop(const QByteArray& source, const QByteArray& target);
    bool transfer(const QByteArray& source, const QByteArray& target, bool move);
    bool transferFolder(const QByteArray& source, const struct stat& st, const QByteArray& target, bool merge, bool move);
    bool moveWithin(const QByteArray& source, const QByteArray& target);
    void deleteTop(const QByteArray& path);
    void renameTop(const QByteArray& source);
    Resolution resolveConflict(const QByteArray& source, const QByteArray& target);
    // Runs action until it succeeds, asking retry / skip / cancel after each failure.
    bool attempt(const QByteArray& path, const std::function<int()>& action);
    // Counts bytes more done and reports when due; false once cancelled.
    bool tick(qint64 bytes);
    // Reads Cancel; false once cancelled.
    bool going();
    // Whether a report is due, and if so starts the next interval.
    bool reportDue(bool force = false);
    void setItem(const QByteArray& from, const QByteArray& to);
    void announce(quint32 event, const QByteArray& path1, const QByteArray& path2 = {});
    void scanTotals(const QList<QByteArray>& sources);
    QByteArray copyName(const QByteArray& folder, const QByteArray& name) const;

    FileOpRequest m_request;
    int m_function;
    quint16 m_flags;
    QByteArray m_base;
    bool m_yesToAll = false;
    bool m_cancelled = false;
    bool m_aborted = false;
    int m_firstError = 0;
    std::shared_ptr<FileOpLink> m_link;
    FileOpQuestions::Ask m_ask;
    bool m_counts;
    QElapsedTimer m_sinceReport;
    bool m_reported = false;
    QString m_from;
    QString m_to;
    qint64 m_bytesDone = 0;
    int m_itemsDone = 0;
    qint64 m_bytesCopied = 0;   // of the files complete at the target
};

} // namespace platform
