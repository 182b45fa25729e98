#include "archiver/engine/ExtractionCommand.h"

#include "archiver/engine/ArchiverState.h"

namespace ExtractionCommand {

namespace {

struct KindCommand {
    qint32 kind;
    const char* withFolders;
    const char* withoutFolders;
    const char* yesToAll;
};

// UnAce has no command line: "-d" only tells its extraction to keep folders, and it never asks.
constexpr KindCommand commands[] = {
    {ArchiverKind::Zip, " -x -i --j", " -x -i -j", " -o"},
    {ArchiverKind::Arj, " x -i- -y+ -!@", " e -i- -y+ -!@", " -y+"},
    {ArchiverKind::Rar, " -x -u ", " -e -u ", " -y"},
    {ArchiverKind::Lha, " x -a1 -c1 -f1 -jp1 -+", " e -a1 -c1 -f1 -jp1 -+", " -m1"},
    {ArchiverKind::Cab, " -x -v", " -x -v -j", " -o"},
    {ArchiverKind::Tar, " xvfo", " xvfo", ""},
    {ArchiverKind::Ace, "-d", "", ""},
    {ArchiverKind::ZipNamed, " -x -i --j", " -x -i -j", " -o"},
    {ArchiverKind::SevenZip, " -x", " -e", " -y"},
    {ArchiverKind::Iso, " -x", " -e", " -y"},
};

} // namespace

QString For(qint32 kind, const Options& options)
{
    // Every kind of the TAR library takes the TAR family's keys.
    if (kind & ArchiverKind::TarLibraryKinds)
        kind = ArchiverKind::Tar;
    for (const KindCommand& c : commands) {
        if (c.kind != kind)
            continue;
        QString command = QString::fromLatin1(options.useFolderNames ? c.withFolders : c.withoutFolders);
        if (options.yesToAll)
            command += QString::fromLatin1(c.yesToAll);
        // Tar32's "a" key: the listed names are taken as they are written.
        if (kind == ArchiverKind::Tar && options.selectedFiles)
            command += u'a';
        return command;
    }
    return {};
}

} // namespace ExtractionCommand
