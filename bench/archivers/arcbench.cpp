// Drives our archiver libraries through their C calls for the bench scripts:
//   arcbench list <zip> [library prefix]             every member through OpenArchive/FindFirst/FindNext
//   arcbench extract <zip> <dir> [library prefix command]
//                                  UnZip32 "-x -i --j -o … *.*", or the library's own command
//   arcbench create <zip> <base>   InfoZip32 ZpArchive of the whole base folder at level 6
// The library defaults to UnZip32.dll with the prefix UnZip (7-zip32.dll SevenZip " -x -y" for 7z,
// Tar32.dll Tar " xvfo" for tar.xz).
#include "platform/archive/ArchiverLibrary.h"
#include "platform/archivers/ArchiverApi.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>

#include <cstdio>
#include <memory>

namespace {

struct Library {
    QString file = QStringLiteral("UnZip32.dll");
    QByteArray prefix = "UnZip";
};

int list(const QByteArray& zip, const Library& which)
{
    platform::ArchiverLibrary library(which.file);
    auto open = reinterpret_cast<ArcOpenArchiveFn>(library.symbol((which.prefix + "OpenArchive").constData()));
    auto first = reinterpret_cast<ArcFindFirstFn>(library.symbol((which.prefix + "FindFirst").constData()));
    auto next = reinterpret_cast<ArcFindNextFn>(library.symbol((which.prefix + "FindNext").constData()));
    auto close = reinterpret_cast<ArcCloseArchiveFn>(library.symbol((which.prefix + "CloseArchive").constData()));
    if (!open || !first || !next || !close)
        return 2;
    const ArcHandle handle = open(0, zip.constData(), 0);
    if (!handle)
        return 1;
    ArcEntryRecord record {};
    long count = 0;
    for (int found = first(handle, "*.*", &record); found == 0; found = next(handle, &record))
        ++count;
    close(handle);
    std::printf("%ld members\n", count);
    return 0;
}

int extract(const QByteArray& zip, const QByteArray& folder, const Library& which, const QByteArray& words)
{
    platform::ArchiverLibrary library(which.file);
    auto run = reinterpret_cast<ArcCommandFn>(library.symbol(which.prefix.constData()));
    if (!run)
        return 2;
    std::vector<char> output(21060);
    const QByteArray command = words + " \"" + zip + "\" \"" + folder + "/\" *.*";
    return run(0, command.constData(), output.data(), quint32(output.size()));
}

int create(const QByteArray& zip, const QByteArray& base)
{
    platform::ArchiverLibrary library(QStringLiteral("InfoZip32.dll"));
    auto init = reinterpret_cast<ZpInitFn>(library.symbol("ZpInit"));
    auto set = reinterpret_cast<ZpSetOptionsFn>(library.symbol("ZpSetOptions"));
    auto archive = reinterpret_cast<ZpArchiveFn>(library.symbol("ZpArchive"));
    if (!init || !set || !archive)
        return 2;
    const ZpUserFunctions functions {};
    ZpOptions options {};
    options.rootFolder = base.constData();
    options.recurse = 1;
    options.systemAndHidden = 1;
    options.level = '6';
    init(&functions);
    set(&options);
    auto names = std::make_unique<ZpNames>();
    names->name[0] = names->name[1] = "*.*";
    return archive(2, zip.constData(), names.get());
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QByteArray mode = argc > 2 ? argv[1] : "";
    Library which;
    if (mode == "list") {
        if (argc > 4)
            which = {QString::fromLocal8Bit(argv[3]), argv[4]};
        return list(argv[2], which);
    }
    if (mode == "extract" && argc > 3) {
        QByteArray words = "-x -i --j -o";
        if (argc > 6) {
            which = {QString::fromLocal8Bit(argv[4]), argv[5]};
            words = argv[6];
        }
        return extract(argv[2], argv[3], which, words);
    }
    if (mode == "create" && argc > 3)
        return create(argv[2], argv[3]);
    std::fprintf(stderr, "usage: arcbench list|extract|create ...\n");
    return 2;
}
