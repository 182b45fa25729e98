// The extraction dialog over real archives of every kind, made by the standard tools (RAR, LHA
// and ACE by the tests' own writers and packer): the selection, everything and a pattern, with and
// without folder names, checked on disk.
#include "archiver/engine/ArchiverState.h"
#include "archiver/engine/cUnLHA.h"
#include "tests/archiver/AceWriter.h"
#include "tests/archiver/ExtractDialogFixture.h"
#include "tests/archiver/RarWriter.h"

#include <QFileInfo>

#include <functional>

using namespace duopane::test;

namespace {

// The sample tree's files relative to its root. The list is also the expected result of extracting
// everything with folders.
const QStringList sampleFiles {"docs/a.txt", "docs/img/a.png", "empty.dat", "readme.txt"};

class ExtractKindTest;

struct Kind {
    const char* name;
    qint32 kind;
    // Makes the archive from the sample tree in "src".
    std::function<void(ExtractKindTest&, const QString&)> make;
    // False for kinds whose extraction keeps folders even with the option off. Their expected
    // files are always withFolders.
    bool dropsFolders = true;  // "&Use folder name" off extracts without folders
};

class ExtractKindTest : public ExtractDialogFixture, public ::testing::WithParamInterface<Kind> {
public:
    using ArchiveFixture::path;
    using ArchiveFixture::readFile;
    using ArchiveFixture::run;
    using ArchiveFixture::writeFile;

    // Runs a shell line in "src"; $A is the archive.
    void shell(const QString& line, const QString& archive)
    {
        // $A is replaced as text before the shell sees the line, so each line quotes the archive
        // path itself.
        run(QStringLiteral("sh"), {QStringLiteral("-c"), QString(line).replace(QLatin1String("$A"), archive)},
            path(QStringLiteral("src")));
    }
    // The sample file an extracted one came from (extracted without folders: by its name).
    QString sourceOf(const QString& extracted) const
    {
        // Maps an extracted name back to its source: "a.png" matches "docs/img/a.png". A name with
        // no match is returned unchanged.
        for (const QString& f : sampleFiles)
            if (f == extracted || f.endsWith(u'/' + extracted))
                return f;
        return extracted;
    }
};

std::function<void(ExtractKindTest&, const QString&)> tool(const char* line)
{
    return [line](ExtractKindTest& t, const QString& archive) { t.shell(QString::fromLatin1(line), archive); };
}

void rarArchive(ExtractKindTest& t, const QString& archive)
{
    // Folder entries come first, with mode 040755: the directory bit plus rwxr-xr-x.
    QList<RarWriter::Member> members {{"docs", {}, 040755}, {"docs/img", {}, 040755}};
    for (const QString& f : sampleFiles)
        members << RarWriter::Member {f.toUtf8(), t.readFile(QStringLiteral("src/") + f)};
    // writeFile takes a fixture-relative name, and the archive sits at the fixture's root.
    t.writeFile(QFileInfo(archive).fileName(), RarWriter::archive(members));
}

void aceSample(ExtractKindTest& t, const QString& archive)
{
    QList<QPair<QByteArray, QByteArray>> members;
    for (const QString& f : sampleFiles)
        members << qMakePair(QString(f).replace(u'/', u'\\').toUtf8(), t.readFile(QStringLiteral("src/") + f));
    t.writeFile(QFileInfo(archive).fileName(), aceArchive(members));
}

// Our own LHA packer, whose archives lhasa reads.
void lhaArchive(ExtractKindTest& t, const QString& archive)
{
    // "docs\" adds the folder with its contents, next to two top-level files, all relative to
    // src/.
    t.writeFile(QStringLiteral("pack.lst"), "docs\\\r\nreadme.txt\r\nempty.dat\r\n");
    cUnLHA lha;
    lha.setCommandLine(QStringLiteral("a -r2 -a1 -x1 ") + archive + u' ' + t.path(QStringLiteral("src/")) + QStringLiteral(" @")
        + t.path(QStringLiteral("pack.lst")));
    ASSERT_EQ(lha.ReturnCode(), 0) << qPrintable(lha.ErrString());
}

// Each kind packs the same sample tree. The four tar variants all extract through the Tar kind.
const Kind kinds[] = {
    {"zip", ArchiverKind::Zip, tool("zip -q -r \"$A\" readme.txt docs empty.dat")},
    {"tar", ArchiverKind::Tar, tool("tar -cf \"$A\" readme.txt docs empty.dat"), false},
    {"tgz", ArchiverKind::Tar, tool("tar -czf \"$A\" readme.txt docs empty.dat"), false},
    {"bz2", ArchiverKind::Tar, tool("tar -cjf \"$A\" readme.txt docs empty.dat"), false},
    {"Z", ArchiverKind::Tar, tool("tar -cf - readme.txt docs empty.dat | compress -c > \"$A\""), false},
    {"cab", ArchiverKind::Cab, tool("gcab -c \"$A\" readme.txt docs/a.txt docs/img/a.png empty.dat")},
    {"arj", ArchiverKind::Arj, tool("arj a -r -y \"$A\" '*' > /dev/null")},
    {"rar", ArchiverKind::Rar, rarArchive},
    {"lzh", ArchiverKind::Lha, lhaArchive},
    {"ace", ArchiverKind::Ace, aceSample},
};

struct Choice {
    int extract;  // optExtract index
    const char* selection;
    const char* pattern;
    QStringList withFolders;
    QStringList withoutFolders;
};

// Choice 0 extracts only the CRLF-separated selection. Choice 1 extracts everything. Choice 2
// extracts by the pattern *.txt, not by the selection.
const Choice choices[] = {
    {0, "docs/img/*.*\r\nreadme.txt\r\n", "", {"docs/img/a.png", "readme.txt"}, {"a.png", "readme.txt"}},
    {1, "readme.txt\r\n", "", sampleFiles, {"a.png", "a.txt", "empty.dat", "readme.txt"}},
    {2, "readme.txt\r\n", "*.txt", {"docs/a.txt", "readme.txt"}, {"a.txt", "readme.txt"}},
};

TEST_P(ExtractKindTest, ExtractsTheChosenMembersWithAndWithoutFolders)
{
    const Kind& k = GetParam();
    // The ACE case is skipped when no unace program is found.
    if (k.kind == ArchiverKind::Ace && !have(QStringLiteral("unace")))
        GTEST_SKIP() << "unace is not installed";
    makeSampleTree(QStringLiteral("src"));
    const QString archive = path(QStringLiteral("sample.") + QLatin1String(k.name));
    k.make(*this, archive);
    // An ASSERT inside make only returns from that helper, so this check stops the test as well.
    ASSERT_FALSE(HasFatalFailure());
    int run = 0;
    for (const Choice& c : choices) {
        for (const bool folders : {true, false}) {
            // A fresh folder for every run, out1 to out6, so no run sees another's files.
            const QString target = path(QStringLiteral("out%1").arg(++run));
            open(archive, k.kind, target, QString::fromLatin1(c.selection));
            choose(c.extract, folders, true, QString::fromLatin1(c.pattern));
            pressOK();
            // For kinds that keep folders, the with-folders list applies even when the option is
            // off.
            const QStringList expected = folders || !k.dropsFolders ? c.withFolders : c.withoutFolders;
            const QStringList files = filesBelow(target);
            // Joined into one string, so a mismatch prints as a single readable line.
            EXPECT_EQ(files.join(u','), expected.join(u',')) << "choice " << c.extract << (folders ? " with" : " without") << " folders";
            for (const QString& f : files)
                EXPECT_EQ(readFile(QFileInfo(target).fileName() + u'/' + f), readFile(QStringLiteral("src/") + sourceOf(f)))
                    << qPrintable(f);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, ExtractKindTest, ::testing::ValuesIn(kinds),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
