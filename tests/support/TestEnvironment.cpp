/*
 * Gives each test process one temporary root, created on first use and removed with everything in
 * it at exit by TempFolder. It points home, XDG, hive and temp variables at folders below that
 * root, and reads the build and source folders from the environment.
 */
#include "tests/support/TestEnvironment.h"

#include "tests/support/TempFolder.h"

#include <QFile>

#include <QDir>

namespace duopane::test {
namespace {

TempFolder& root()
{
    static TempFolder dir(QDir::tempPath() + QStringLiteral("/duopane-test-XXXXXX"));
    return dir;
}

void setFolder(const char* variable, const QString& path)
{
    // The folder is made before the variable names it, so code reading the variable finds it
    // existing.
    QDir().mkpath(path);
    qputenv(variable, QFile::encodeName(path));
}

} // namespace

QString testRoot()
{
    return root().path();
}

void prepareTestEnvironment()
{
    // The root is made before TMPDIR is changed, so it lies under the original temporary path and
    // not under its own tmp folder.
    const QString base = testRoot();
    setFolder("HOME", base + QStringLiteral("/home"));
    setFolder("XDG_CONFIG_HOME", base + QStringLiteral("/home/.config"));
    setFolder("XDG_DATA_HOME", base + QStringLiteral("/home/.local/share"));
    setFolder("XDG_CACHE_HOME", base + QStringLiteral("/home/.cache"));
    setFolder("XDG_RUNTIME_DIR", base + QStringLiteral("/runtime"));
    // Owner-only access (0700), as the XDG runtime folder requires.
    QFile::setPermissions(base + QStringLiteral("/runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    setFolder("DUOPANE_HIVE_DIR", base + QStringLiteral("/hives"));
    setFolder("TMPDIR", base + QStringLiteral("/tmp"));
}

QString buildDir()
{
    // The environment variable wins over the folder compiled in.
    return qEnvironmentVariable("DUOPANE_BUILD_DIR", QStringLiteral(DUOPANE_BUILD_DIR));
}

QString sourceDir()
{
    return qEnvironmentVariable("DUOPANE_SOURCE_DIR", QStringLiteral(DUOPANE_SOURCE_DIR));
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // WriteOnly truncates an existing file. True only when every byte was written.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace duopane::test
