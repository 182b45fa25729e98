/*
 * Helpers for the archive browser tests. SetUp makes a fresh archiver object over the fixture's
 * temp folder, makeArchive packs test files into each archive kind, and open hands an archive to
 * that object and returns the browser window. The query helpers all work on shown(): the window
 * held in looking if it still exists, otherwise the browser singleton. They find the window's
 * parts by object name: LV1 for the list, TV1 for the tree and sBar1 for the status bar. Any step
 * that starts reading or work is followed by settle(), which polls until no watched window is
 * reading or working.
 */
#include "tests/archiver/BrowserFixture.h"

#include "archiver/cArchiveListModel.h"
#include "archiver/cArchiveTreeModel.h"
#include "archiver/cArcMemberMimeData.h"
#include "archiver/engine/ArchiverState.h"
#include "archiver/engine/cUnLHA.h"
#include "archiver/fArcMain.h"
#include "tests/archiver/AceWriter.h"
#include "tests/archiver/RarWriter.h"
#include "tests/support/WaitUntil.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QUrl>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTest>
#include <QHeaderView>
#include <QStatusBar>
#include <QTreeView>

namespace duopane::test {

const QList<ArchiveKindCase>& archiveKinds()
{
    using namespace ArchiverKind;
    // A function-local static, built once on first call and returned by reference. Four names map
    // to the Tar kind and differ only in compression.
    static const QList<ArchiveKindCase> kinds {
        {"zip", "x.zip", Zip}, {"lha", "x.lzh", Lha}, {"arj", "x.arj", Arj}, {"rar", "x.rar", Rar},
        {"cab", "x.cab", Cab}, {"tar", "x.tar", Tar}, {"tgz", "x.tgz", Tar}, {"tar_bz2", "x.tar.bz2", Tar},
        {"tar_z", "x.tar.Z", Tar}, {"ace", "x.ace", Ace},
    };
    return kinds;
}

void BrowserFixture::SetUp()
{
    // The base runs first because temp() is a path inside the fixture's folder.
    ArchiveFixture::SetUp();
    pack = std::make_unique<cBrivoPack>();
    pack->SetTempDir(temp());
}

void BrowserFixture::TearDown()
{
    // The archiver object is released before the base TearDown, while the folder it was given
    // still exists.
    pack.reset();
    ArchiveFixture::TearDown();
}

QString BrowserFixture::makeArchive(const ArchiveKindCase& kind, const Files& files)
{
    const QString archive = path(QString::fromLatin1(kind.fileName));
    // Sources go under src-<archive name>, so each kind packs from its own folder.
    const QString source = QStringLiteral("src-") + QString::fromLatin1(kind.fileName);
    QStringList names;
    for (const auto& [name, data] : files) {
        // Names hold "/" folders, which writeFile creates below the source folder.
        writeFile(source + u'/' + QString::fromUtf8(name), data);
        names << QString::fromUtf8(name);
    }
    // Removed first, so a packer that adds to an existing archive starts from nothing.
    QFile::remove(archive);
    const QString quoted = u'"' + archive + u'"';
    QString command;
    switch (kind.kind) {
    // RAR and ACE archives are written by the test writers straight into the archive file, with no
    // external tool.
    case ArchiverKind::Rar: {
        QList<RarWriter::Member> members;
        for (const auto& [name, data] : files)
            members << RarWriter::Member {name, data};
        writeFile(QString::fromLatin1(kind.fileName), RarWriter::archive(members));
        return archive;
    }
    case ArchiverKind::Ace: {
        QList<QPair<QByteArray, QByteArray>> members;
        for (const auto& [name, data] : files)
            members << qMakePair(QByteArray(name).replace('/', '\\'), data);
        writeFile(QString::fromLatin1(kind.fileName), aceArchive(members));
        return archive;
    }
    case ArchiverKind::Zip: command = QStringLiteral("zip -q -D %1 \"$@\""); break;
    case ArchiverKind::Lha: {
        // The free lha programs only read: our own LHA library packs.
        writeFile(QStringLiteral("lha.lst"), names.join(QStringLiteral("\r\n")).toUtf8());
        cUnLHA lha;
        // The source folder is passed with a trailing slash, and the listed names are taken
        // relative to it.
        lha.setCommandLine(QStringLiteral("a -r2 -a1 -x1 \"") + archive + QStringLiteral("\" \"") + path(source)
            + QStringLiteral("/\" @") + path(QStringLiteral("lha.lst")));
        // On failure, ErrString gives the packer's reason.
        EXPECT_EQ(lha.ReturnCode(), 0) << qPrintable(lha.ErrString());
        return archive;
    }
    case ArchiverKind::Arj: command = QStringLiteral("arj a -y %1 \"$@\" > /dev/null"); break;
    case ArchiverKind::Cab: command = QStringLiteral("gcab -c %1 \"$@\""); break;
    default: {
        const QString name = QString::fromLatin1(kind.fileName);
        // Picks the compression letter by suffix: ".tgz" gives z, ".bz2" gives j and ".Z" gives Z.
        // For example, "x.tar.bz2" becomes tar -cjf.
        const char* filter = name.endsWith(QLatin1String(".tgz")) ? "z" : name.endsWith(QLatin1String(".bz2")) ? "j"
            : name.endsWith(QLatin1String(".Z")) ? "Z" : "";
        // arg puts the filter in %1 and a literal "%1" in %2. That leaves one placeholder, filled
        // with the quoted archive below.
        command = QStringLiteral("tar -c%1f %2 \"$@\"").arg(QLatin1String(filter), QStringLiteral("%1"));
    }
    }
    // "sh" becomes $0 and the member names $1 onward. "$@" expands them each quoted, so names with
    // spaces survive. The command runs inside the source folder, so members are stored with
    // relative paths.
    const int code = run(QStringLiteral("sh"), QStringList {QStringLiteral("-c"), command.arg(quoted), QStringLiteral("sh")} + names,
        path(source));
    EXPECT_EQ(code, 0) << kind.name;
    return archive;
}

QString BrowserFixture::installOpener()
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    // The viewer script does nothing and exits 0.
    writeFile(QStringLiteral("bin/viewer"), "#!/bin/sh\nexit 0\n");
    writeFile(QStringLiteral("bin/xdg-open"), "#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"$0.trace.part\"\n"
                                              "mv \"$0.trace.part\" \"$0.trace\"\n");
    // Owner read, write and execute, so the shell can run both scripts.
    for (const char* program : {"bin/viewer", "bin/xdg-open"})
        QFile::setPermissions(path(QString::fromLatin1(program)), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QDir().mkpath(data + QStringLiteral("/applications"));
    QDir().mkpath(config);
    QFile entry(data + QStringLiteral("/applications/duopane-viewer.desktop"));
    EXPECT_TRUE(entry.open(QIODevice::WriteOnly));
    // The entry runs the viewer with the file as %f.
    entry.write("[Desktop Entry]\nType=Application\nName=Viewer\nExec=" + path(QStringLiteral("bin/viewer")).toUtf8()
        + " %f\n");
    entry.close();
    QFile apps(config + QStringLiteral("/mimeapps.list"));
    EXPECT_TRUE(apps.open(QIODevice::WriteOnly));
    // Makes that entry the default for text/plain.
    apps.write("[Default Applications]\ntext/plain=duopane-viewer.desktop\n");
    apps.close();
    // bin is put first on PATH so child processes find these scripts before any others of the same
    // name.
    qputenv("PATH", (path(QStringLiteral("bin")) + u':' + qEnvironmentVariable("PATH")).toUtf8());
    return path(QStringLiteral("bin/xdg-open.trace"));
}

QString BrowserFixture::waitForTrace(const QString& trace)
{
    // The opener runs on its own: its trace appears whole when it is done.
    if (!QTest::qWaitFor([&] { return QFile::exists(trace); }, 60000))
        return QString();
    QFile file(trace);
    // trimmed drops the trailing newline. Several opened paths stay separated by newlines.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).trimmed() : QString();
}

fArcMain* BrowserFixture::open(const QString& archive)
{
    // Null when the archiver refuses the archive.
    if (!pack->OpenArchive(archive, QString()))
        return nullptr;
    // The listing is read on a worker: the window is filled once it has arrived.
    EXPECT_TRUE(settle());
    return fArcMain::Instance();
}

fArcMain* BrowserFixture::shown() const
{
    // QPointer turns null when the looked-at window is destroyed, so the helpers fall back to the
    // browser.
    return looking ? looking.data() : fArcMain::Instance();
}

bool BrowserFixture::settle()
{
    return waitUntil([this] {
        // Both windows are checked, because the browser and a window opened from it can each be
        // busy. Null windows are skipped.
        for (const fArcMain* window : {fArcMain::Instance(), shown()})
            if (window && (window->IsReading() || window->IsWorking()))
                return false;
        return true;
    });
}

void BrowserFixture::fill(const QString& key)
{
    shown()->FillControl(key);
    EXPECT_TRUE(settle());
}

QStringList BrowserFixture::copyOut(QString* listFile)
{
    // Cleared first, so leftover clipboard contents are never taken as the result.
    QApplication::clipboard()->clear();
    shown()->CopyOut();
    EXPECT_TRUE(settle());
    const QMimeData* data = QApplication::clipboard()->mimeData();
    QStringList paths;
    if (!data)
        return paths;
    for (const QUrl& url : data->urls())
        paths << url.toLocalFile();
    if (listFile)
        *listFile = QString::fromUtf8(data->data(QString::fromLatin1(cArcMemberMimeData::ListFileFormat)));
    return paths;
}

QTreeView* BrowserFixture::list() const
{
    // Null while no window is shown.
    return shown() ? shown()->findChild<QTreeView*>(QStringLiteral("LV1")) : nullptr;
}

QTreeView* BrowserFixture::tree() const
{
    return shown() ? shown()->findChild<QTreeView*>(QStringLiteral("TV1")) : nullptr;
}

QAction* BrowserFixture::action(const char* name) const
{
    // No null check: these need a shown window, and status() also needs its sBar1 status bar.
    return shown()->findChild<QAction*>(QString::fromLatin1(name));
}

QString BrowserFixture::status() const
{
    return shown()->findChild<QStatusBar*>(QStringLiteral("sBar1"))->currentMessage();
}

QStringList BrowserFixture::rows() const
{
    QStringList out;
    const QAbstractItemModel* model = list()->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, 0);
        out << index.data().toString()
                + (index.data(cArchiveListModel::TagRole).toString() == QLatin1String("0") ? QStringLiteral("/") : QString());
    }
    return out;
}

QStringList BrowserFixture::column(int section) const
{
    QStringList out;
    const QAbstractItemModel* model = list()->model();
    for (int row = 0; row < model->rowCount(); ++row)
        out << model->index(row, section).data().toString();
    return out;
}

QStringList BrowserFixture::headers() const
{
    QStringList out;
    const QAbstractItemModel* model = list()->model();
    for (int c = 0; c < model->columnCount(); ++c)
        out << model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    return out;
}

QStringList BrowserFixture::nodes() const
{
    QStringList out;
    const QAbstractItemModel* model = tree()->model();
    // Held in std::function so the lambda can call itself. Each node is listed before its
    // children, giving depth-first order.
    std::function<void(const QModelIndex&)> walk = [&](const QModelIndex& parent) {
        for (int row = 0; row < model->rowCount(parent); ++row) {
            const QModelIndex node = model->index(row, 0, parent);
            out << node.data(cArchiveTreeModel::KeyRole).toString();
            walk(node);
        }
    };
    // Starts from the invisible root index.
    walk({});
    return out;
}

bool BrowserFixture::dropFiles(const QStringList& paths)
{
    QMimeData data;
    QList<QUrl> urls;
    for (const QString& file : paths)
        urls << QUrl::fromLocalFile(file);
    data.setUrls(urls);
    QWidget* port = list()->viewport();
    // A point centred horizontally, 5 px above the viewport's bottom edge.
    const QPoint at(port->width() / 2, port->height() - 5);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(port, &enter);
    // As in a real drag, the drop is sent only if the enter event was accepted.
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(port, &drop);
    return drop.isAccepted();
}

void BrowserFixture::select(const QStringList& names)
{
    QItemSelectionModel* selection = list()->selectionModel();
    // Cleared first so only the named rows end up selected. Names are matched against column 0 and
    // whole rows are selected.
    selection->clearSelection();
    const QAbstractItemModel* model = list()->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        if (names.contains(model->index(row, 0).data().toString()))
            selection->select(model->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
}

} // namespace duopane::test
