// Chains of links that each stay inside by their text but lead out once the kernel follows them,
// with hard links and files aimed through them. Whatever the kind, nothing outside the target is
// reached, no link that leads out is left behind, and the command says so.
#include "archiver/engine/cUnLHA.h"
#include "archiver/engine/cUnTar.h"
#include "archiver/engine/cUnZip.h"

#include "platform/archivers/unlha32/LhaArchive.h"
#include "tests/archiver/ArchiveFixture.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <functional>
#include <memory>
#include <sys/stat.h>

using namespace duopane::test;

namespace {

enum class Type { Folder, Symlink, Hardlink, File };

struct Member {
    Type type;
    const char* name;
    const char* text;  // link text, link target or file data
};

// The target is box/in/target: m1 is box/in, m2 is box, where box/outside/secret.txt waits.
const Member chain[] = {
    {Type::Folder, "sub", ""},
    {Type::Symlink, "sub/l", ".."},
    {Type::Symlink, "m1", "sub/l/.."},
    {Type::Symlink, "m2", "m1/.."},
    {Type::Symlink, "m3", "m2/.."},
    {Type::Symlink, "esc", "m2/outside"},
    {Type::Hardlink, "pw", "m2/outside/secret.txt"},
    {Type::File, "m2/outside/pwned.txt", "pwned"},
    {Type::File, "esc/pwned2.txt", "pwned"},
    // A link that leads out only once a later link is in place.
    {Type::Symlink, "late", "x/.."},
    {Type::Symlink, "s/l", ".."},
    {Type::Symlink, "x", "s/l"},
    {Type::File, "ok.txt", "fine"},
};

// Python writes tar and zip archives from "type name text" triples.
const char* pythonWriter = R"(
import io, sys, tarfile, zipfile
kind, archive, items = sys.argv[1], sys.argv[2], sys.argv[3:]
members = [items[i:i + 3] for i in range(0, len(items), 3)]
if kind == 'tar':
    with tarfile.open(archive, 'w', format=tarfile.GNU_FORMAT) as t:
        for type, name, text in members:
            info = tarfile.TarInfo(name)
            data = None
            if type == 'Folder': info.type, info.mode = tarfile.DIRTYPE, 0o755
            elif type == 'Symlink': info.type, info.linkname = tarfile.SYMTYPE, text
            elif type == 'Hardlink': info.type, info.linkname = tarfile.LNKTYPE, text
            else: data = text.encode(); info.size = len(data); data = io.BytesIO(data)
            t.addfile(info, data)
else:
    with zipfile.ZipFile(archive, 'w') as z:
        for type, name, text in members:
            if type == 'Hardlink': continue
            info = zipfile.ZipInfo(name + ('/' if type == 'Folder' else ''))
            info.create_system = 3
            mode = {'Folder': 0o40755, 'Symlink': 0o120777, 'File': 0o100644}[type]
            info.external_attr = (mode << 16) | (0x10 if type == 'Folder' else 0)
            z.writestr(info, '' if type == 'Folder' else text)
)";

const char* typeName(Type type)
{
    switch (type) {
    case Type::Folder: return "Folder";
    case Type::Symlink: return "Symlink";
    case Type::Hardlink: return "Hardlink";
    case Type::File: return "File";
    }
    return "";
}

struct Kind {
    const char* name;
    std::function<std::unique_ptr<cArchiverDriver>()> driver;
    const char* command;
};

const Kind kinds[] = {
    {"tar", [] { return std::make_unique<cUnTar>(); }, " xvfo"},
    {"zip", [] { return std::make_unique<cUnZip>(); }, "-x -o"},
    {"lzh", [] { return std::make_unique<cUnLHA>(); }, " x -a1 -m1"},
};

class LinkEscapeTest : public ArchiveFixture, public ::testing::WithParamInterface<Kind> {
protected:
    QString makeArchive()
    {
        const QString kind = QLatin1String(GetParam().name);
        const QString archive = path(QStringLiteral("chain.") + kind);
        if (kind == QLatin1String("lzh")) {
            writeFile(QStringLiteral("chain.lzh"), lzhChain());
            return archive;
        }
        QStringList arguments {QStringLiteral("-c"), QString::fromLatin1(pythonWriter), kind, archive};
        for (const Member& m : chain)
            arguments << QLatin1String(typeName(m.type)) << QLatin1String(m.name) << QLatin1String(m.text);
        run(QStringLiteral("python3"), arguments);
        return archive;
    }

    // LHA keeps a link as "name|text" with the link's mode; it has no hard links.
    static QByteArray lzhChain()
    {
        QByteArray out;
        for (const Member& m : chain) {
            const QByteArray data = m.type == Type::File ? QByteArray(m.text) : QByteArray();
            const quint16 crc = arckit::lhaCrc16(reinterpret_cast<const uchar*>(data.constData()), data.size());
            if (m.type == Type::Symlink)
                out += arckit::lhaHeader("-lhd-", QByteArray(m.name) + '|' + m.text, 0, 0, 0, 0, 0120777, false);
            else if (m.type == Type::Folder)
                out += arckit::lhaHeader("-lhd-", m.name, 0, 0, 0, 0, 040755, true);
            else if (m.type == Type::File)
                out += arckit::lhaHeader("-lh0-", m.name, quint32(data.size()), quint32(data.size()), 0, crc, 0100644, false)
                    + data;
        }
        return out + QByteArray(1, '\0');
    }
};

// Every link below the folder whose target, as the kernel resolves it, lies outside the folder.
QStringList linksLeadingOut(const QString& folder)
{
    QStringList out;
    const QString inside = QFileInfo(folder).canonicalFilePath() + QLatin1Char('/');
    QDirIterator it(folder, QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
        QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        if (!info.isSymLink())
            continue;
        const QString resolved = QFileInfo(info.absoluteFilePath() + QStringLiteral("/.")).canonicalFilePath();
        const QString target = resolved.isEmpty() ? info.canonicalFilePath() : resolved;
        if (!target.isEmpty() && !(target + QLatin1Char('/')).startsWith(inside))
            out << QDir(folder).relativeFilePath(info.filePath());
    }
    return out;
}

TEST_P(LinkEscapeTest, ChainsOfLinksNeverLeadOut)
{
    const QString archive = makeArchive();
    writeFile(QStringLiteral("box/outside/secret.txt"), "secret");
    QDir().mkpath(path(QStringLiteral("box/in/target")));
    const QString target = path(QStringLiteral("box/in/target"));
    auto driver = GetParam().driver();
    driver->setCommandLine(QString::fromLatin1(GetParam().command) + QLatin1Char(' ') + archive + QLatin1Char(' ')
        + target + QStringLiteral("/ *.*"));

    EXPECT_EQ(driver->ReturnCode(), 0x800D) << qPrintable(driver->ErrString());
    // Outside: untouched, the secret not linked to.
    EXPECT_EQ(filesBelow(path(QStringLiteral("box/outside"))), QStringList {QStringLiteral("secret.txt")});
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(path(QStringLiteral("box/outside/secret.txt"))).constData(), &info), 0);
    EXPECT_EQ(info.st_nlink, 1u);
    EXPECT_EQ(QDir(path(QStringLiteral("box/in"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
        QStringList {QStringLiteral("target")});
    // Inside: no link leading out; the links that stay inside and the plain file are there.
    EXPECT_EQ(linksLeadingOut(target).join(QLatin1Char(' ')).toStdString(), "");
    // m2 and esc point through the refused m1: they stay, dangling, inside.
    for (const char* gone : {"m1", "m3", "pw", "late"})
        EXPECT_FALSE(QFileInfo(target + QLatin1Char('/') + QLatin1String(gone)).isSymLink()) << gone;
    EXPECT_EQ(QFileInfo(target + QStringLiteral("/sub/l")).canonicalFilePath(), QFileInfo(target).canonicalFilePath());
    EXPECT_TRUE(QFileInfo(target + QStringLiteral("/x")).isSymLink());
    EXPECT_EQ(readFile(QStringLiteral("box/in/target/ok.txt")), QByteArray("fine"));
}

INSTANTIATE_TEST_SUITE_P(Kinds, LinkEscapeTest, ::testing::ValuesIn(kinds),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
