#pragma once

#include <QByteArray>
#include <QMap>
#include <QProcess>
#include <QString>

#include <functional>
#include <utility>

namespace duopane::test {

// A folder seen through slowfs (tests/support/slowfs): every stat and listing below the mount
// point answers after delayMs, and not before holdFile is gone (when one is given), as a share on
// a slow or dead server does. Where FUSE cannot be used (no /dev/fuse, no fusermount3, no right to
// mount), mounted() is false and skipReason() says why. The mount goes with the object, lazily, so
// that nothing the test left waiting on it keeps it; threads still waiting on it are let finish
// before the next test. With a log file, every stat and listing the share answers is written there as
// a line ("getattr /sub/name", "readdir /sub"), so a test can count what was asked. With attrMs the
// kernel keeps the attributes a name's lookup brought that long, as NFS and sshfs do: each stat of a
// path is then one line, not a lookup and a getattr.
class SlowMount {
public:
    SlowMount(const QString& source, const QString& mountPoint, int delayMs, const QString& holdFile = {},
              const QString& logFile = {}, int attrMs = 0);
    ~SlowMount();
    SlowMount(const SlowMount&) = delete;
    SlowMount& operator=(const SlowMount&) = delete;

    bool mounted() const { return m_mounted; }
    const QString& skipReason() const { return m_skipReason; }
    const QString& mountPoint() const { return m_mountPoint; }
    // Unmounts now; a stat still under way fails instead of waiting.
    void unmount();

private:
    QString m_mountPoint;
    QProcess m_daemon;
    bool m_mounted = false;
    QString m_skipReason;
};

// Fills folder (made if missing) with entries for a share: every eighth one a folder "dN", the
// others the files file(N) names and fills. False when one could not be made.
bool makeShareFolder(const QString& folder, int entries, const std::function<std::pair<QString, QByteArray>(int)>& file);
// How often a SlowMount's log says the share was asked about each entry directly below folder
// (named from the mount point: "sub" for MOUNTPOINT/sub).
QMap<QString, int> askedAbout(const QString& logFile, const QString& folder);

} // namespace duopane::test
