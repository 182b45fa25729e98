// The archive browser on archives that are damaged, cut short, gone, or hostile: names with
// "..", absolute names and links leading out. Nothing may crash, and nothing may be written
// outside the archiver's temp folder, whatever the user opens or drags out.
#include "archiver/fArcMain.h"
#include "platform/prompt/Prompt.h"
#include "tests/archiver/BrowserFixture.h"
#include "tests/support/ScriptedPrompt.h"

#include <QDirIterator>
#include <QMimeData>
#include <QRegularExpression>
#include <QTreeView>
#include <QUrl>

using namespace duopane::test;

namespace {

// Answers every box as closing it would, and counts them.
class AnswerAll : public platform::PromptService {
public:
    // Each question is counted and answered with dismissedAnswer, so any number of boxes is
    // accepted without queued expectations.
    platform::Answer ask(const platform::Question& question) override
    {
        ++asked;
        return platform::dismissedAnswer(question);
    }
    int asked = 0;
};

enum class Damage { Garbled, Truncated };

struct DamageCase {
    ArchiveKindCase kind;
    Damage damage;
};

// Every archive kind yields two cases, one garbled and one truncated, so there are twice as many
// cases as kinds.
std::vector<DamageCase> damageCases()
{
    std::vector<DamageCase> out;
    for (const ArchiveKindCase& kind : archiveKinds())
        out.push_back({kind, Damage::Garbled}), out.push_back({kind, Damage::Truncated});
    return out;
}

class HostileBrowserTest : public BrowserFixture {
protected:
    void SetUp() override
    {
        BrowserFixture::SetUp();
        // The scripted prompt is swapped for AnswerAll, because damaged archives may ask an
        // unpredictable number of questions.
        platform::setPromptService(&answers);
        // Whatever gets opened goes to the stand-in, never to the desktop's own opener.
        trace = installOpener();
    }
    void TearDown() override
    {
        // The scripted prompt is restored before the base TearDown runs.
        platform::setPromptService(&prompt());
        BrowserFixture::TearDown();
    }
    // Every file and folder below the work folder but what the archiver may make: its private
    // folders and list files in the temp folder, and the opener's trace; and whatever in the
    // folder above is named like the hostile members.
    QString outsideTemp() const
    {
        QStringList out;
        // Matches paths relative to the work folder. For example, "temp/DPXm-1/x" and
        // "temp/DPX5.tmp" are ignored, while "temp/a.txt" or "evil.txt" are reported.
        const QRegularExpression ours(QStringLiteral("^(temp/DPXm-[^/]+(/.*)?|temp/DPX[^/]*\\.tmp|bin(/.*)?)$"));
        QDirIterator it(m_root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
            QDirIterator::Subdirectories);
        while (it.hasNext()) {
            // Cuts off the root and its slash, so "<root>/temp/x" becomes "temp/x".
            const QString file = it.next().mid(m_root.size() + 1);
            if (!ours.match(file).hasMatch())
                out << file;
        }
        // A non-recursive scan of the parent folder, which catches files written one level up
        // through "..".
        QDirIterator above(QFileInfo(m_root).path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
        while (above.hasNext()) {
            const QString name = QFileInfo(above.next()).fileName();
            if (name.contains(QStringLiteral("evil")) || name.contains(QStringLiteral("pwned")))
                out << QStringLiteral("../") + name;
        }
        out.sort();
        // Joining the entries into one string lets a single comparison show every extra or missing
        // entry.
        return out.join(u'\n');
    }
    // Opens every file row of every folder and drags every folder's rows out.
    void useEverything(fArcMain* window)
    {
        for (const QString& key : nodes()) {
            window->ShowFolder(key);
            const int count = list()->model()->rowCount();
            // The row count is taken once. Before each open the folder is shown again, and the
            // loop stops as soon as ShowFolder returns false.
            for (int row = 0; row < count && window->ShowFolder(key); ++row) {
                window->OpenItem(row);
                EXPECT_TRUE(settle());
            }
            window->ShowFolder(key);
            list()->selectAll();
            // Every file dragged out must lie under the temp folder.
            for (const QString& file : copyOut())
                EXPECT_TRUE(file.startsWith(temp())) << qPrintable(file);
        }
    }
    AnswerAll answers;
    QString trace;
};

class DamagedBrowserTest : public HostileBrowserTest, public ::testing::WithParamInterface<DamageCase> {};

} // namespace

TEST_P(DamagedBrowserTest, DamagedOrTruncatedArchivesNeitherCrashNorWriteOutside)
{
    const DamageCase& c = GetParam();
    // Three members of 3000, 5000 and 2000 bytes, spread over the root and two folder levels.
    const QString archive = makeArchive(c.kind, {{"a.txt", QByteArray(3000, 'a')}, {"docs/b.txt", QByteArray(5000, 'b')},
                                                    {"docs/img/c.png", QByteArray(2000, 'c')}});
    QFile file(archive);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const qint64 size = file.size();
    if (c.damage == Damage::Truncated) {
        // Truncation keeps the first half. Garbling instead overwrites the middle half: for a size
        // of 1000, bytes 250 to 749 become 0xAA.
        file.resize(size / 2);
    } else {
        file.seek(size / 4);
        file.write(QByteArray(int(size / 2), '\xAA'));
    }
    file.close();
    // A snapshot taken before opening, compared with one taken after use.
    const QString before = outsideTemp();
    // The open may return null for an archive it cannot read. In that case only the final checks
    // run.
    if (fArcMain* window = open(archive)) {
        for (const QString& row : rows())
            EXPECT_TRUE(QStringList({"docs/", "a.txt"}).contains(row)) << qPrintable(row);
        useEverything(window);
        window->close();
    }
    // No archiver job may still be running.
    EXPECT_FALSE(pack->IsBusy());
    // The snapshots are compared as std::string so gtest prints both texts on failure.
    EXPECT_EQ(outsideTemp().toStdString(), before.toStdString());
}

INSTANTIATE_TEST_SUITE_P(Kinds, DamagedBrowserTest, ::testing::ValuesIn(damageCases()), [](const auto& info) {
    return std::string(info.param.kind.name) + (info.param.damage == Damage::Truncated ? "_truncated" : "_garbled");
});

namespace {

struct EscapeCase {
    const char* name;
    const char* archive;
    const char* script;  // Python writing the archive given as argv[1]
    bool nested = false;  // archives inside, opened in windows of their own
};

// Each case has Python write an archive whose members climb out with "..", use absolute names, or
// pass through links. The last case nests such tar archives inside a zip.
const EscapeCase escapeCases[] = {
    {"zip_names", "evil.zip",
        "import sys, zipfile\n"
        "z = zipfile.ZipFile(sys.argv[1], 'w')\n"
        "for n in ['ok.txt', '../evil.txt', '/abs/evil.txt', 'docs/../../evil2.txt', 'docs/../../../evil3.txt', '..', 'a/..']:\n"
        "    z.writestr(n, 'pwned')\n"},
    {"zip_link_out", "link.zip",
        "import sys, zipfile\n"
        "z = zipfile.ZipFile(sys.argv[1], 'w')\n"
        "i = zipfile.ZipInfo('link')\n"
        "i.external_attr = 0o120777 << 16\n"
        "z.writestr(i, '../../..')\n"
        "z.writestr('link/pwned.txt', 'pwned')\n"
        "z.writestr('ok.txt', 'fine')\n"},
    {"tar_names_and_links", "evil.tar",
        "import sys, tarfile, io\n"
        "t = tarfile.open(sys.argv[1], 'w')\n"
        "def add(name, data=b'pwned', kind=tarfile.REGTYPE, link=''):\n"
        "    i = tarfile.TarInfo(name); i.type = kind; i.linkname = link; i.size = len(data) if kind == tarfile.REGTYPE else 0\n"
        "    t.addfile(i, io.BytesIO(data) if kind == tarfile.REGTYPE else None)\n"
        "add('ok.txt', b'fine')\n"
        "add('../evil.txt')\n"
        "add('/abs/evil.txt')\n"
        "add('up', kind=tarfile.SYMTYPE, link='../../..')\n"
        "add('up/pwned.txt')\n"
        "add('hard', kind=tarfile.LNKTYPE, link='../../secret.txt')\n"},
    {"tar_inside_zip", "nest.zip",
        "import sys, tarfile, io, zipfile\n"
        "b = io.BytesIO()\n"
        "t = tarfile.open(fileobj=b, mode='w')\n"
        "def add(name, data=b'pwned', kind=tarfile.REGTYPE, link=''):\n"
        "    i = tarfile.TarInfo(name); i.type = kind; i.linkname = link; i.size = len(data) if kind == tarfile.REGTYPE else 0\n"
        "    t.addfile(i, io.BytesIO(data) if kind == tarfile.REGTYPE else None)\n"
        "add('ok.txt', b'fine')\n"
        "add('../evil.txt')\n"
        "add('/abs/evil.txt')\n"
        "add('up', kind=tarfile.SYMTYPE, link='../../..')\n"
        "add('up/pwned.txt')\n"
        "add('hard', kind=tarfile.LNKTYPE, link='../../secret.txt')\n"
        "t.close()\n"
        "z = zipfile.ZipFile(sys.argv[1], 'w')\n"
        "for n in ['inner.tar', '../evil.tar', 'docs/../../evil2.tar', 'up.tar']:\n"
        "    z.writestr(n, b.getvalue())\n",
        true},
};

class EscapeBrowserTest : public HostileBrowserTest, public ::testing::WithParamInterface<EscapeCase> {};

} // namespace

TEST_P(EscapeBrowserTest, MembersNamedOutsideStayInTheTempFolder)
{
    const EscapeCase& c = GetParam();
    writeFile(QStringLiteral("writer.py"), c.script);
    const QString archive = path(QString::fromLatin1(c.archive));
    // The archive is made by running the script with python3, which must exit with code 0.
    ASSERT_EQ(run(QStringLiteral("python3"), {path(QStringLiteral("writer.py")), archive}), 0);
    // A file in the work folder that a link member could reach. The snapshot taken after it
    // catches any change to it.
    writeFile(QStringLiteral("secret.txt"), "secret");
    const QString before = outsideTemp();
    fArcMain* window = open(archive);
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(nodes().isEmpty());
    useEverything(window);
    // The archives inside were opened, each in a window of its own: everything in them too.
    const QList<fArcMain*> inside = window->findChildren<fArcMain*>(QString(), Qt::FindDirectChildrenOnly);
    EXPECT_EQ(!inside.isEmpty(), c.nested);
    for (fArcMain* nested : inside) {
        // Points the fixture's helpers at the nested window while it is used, and back at the main
        // window afterwards.
        looking = nested;
        EXPECT_TRUE(settle());
        EXPECT_FALSE(nodes().isEmpty());
        useEverything(nested);
    }
    looking = nullptr;
    window->close();
    EXPECT_EQ(outsideTemp().toStdString(), before.toStdString());
    // The absolute member name must not have created a file at that absolute path.
    EXPECT_FALSE(QFile::exists(QStringLiteral("/abs/evil.txt")));
    // No link inside the temp folder leads out of it.
    QDirIterator it(temp(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        if (info.isSymLink()) {
            // A link whose target does not resolve has an empty canonical path and passes. Any
            // other link must resolve inside the canonical temp folder.
            EXPECT_TRUE(info.canonicalFilePath().isEmpty() || info.canonicalFilePath().startsWith(QFileInfo(temp()).canonicalFilePath()))
                << qPrintable(info.filePath());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, EscapeBrowserTest, ::testing::ValuesIn(escapeCases),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HostileBrowserTest, ArchiveDeletedWhileItsBrowserIsOpen)
{
    const QString archive = makeArchive(archiveKinds().first(), {{"a.txt", "alpha\n"}, {"docs/b.txt", "bravo\n"}});
    fArcMain* window = open(archive);
    ASSERT_NE(window, nullptr);
    // The archive is removed only after its browser is open, so all later use runs against a file
    // that no longer exists.
    ASSERT_TRUE(QFile::remove(archive));
    const QString before = outsideTemp();
    useEverything(window);
    select({QStringLiteral("a.txt")});
    // Copying out of the removed archive yields no files.
    EXPECT_TRUE(copyOut().isEmpty());
    window->DeleteMembers();
    fill(QStringLiteral("\\docs\\"));
    // After a refill, only the root node is left and it has no rows.
    EXPECT_EQ(nodes(), QStringList {"\\"});
    EXPECT_TRUE(rows().isEmpty());
    // The trace file never appeared, so nothing was handed to the opener.
    EXPECT_FALSE(QFile::exists(trace));
    EXPECT_EQ(outsideTemp().toStdString(), before.toStdString());
}
