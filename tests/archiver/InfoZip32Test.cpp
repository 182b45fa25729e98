// The zip library through its three calls and four callbacks, checked with unzip and bsdtar.
#include "platform/archive/ArchiverLibrary.h"
#include "platform/archivers/ArchiverApi.h"

#include "tests/archiver/ArchiveFixture.h"

#include <QDir>

#include <cstring>
#include <cstdio>
#include <functional>
#include <memory>

#include <sys/stat.h>

using namespace duopane::test;

namespace {

// Holds the state shared by the four free callbacks and the tests; it has to be a global because
// the callbacks are plain function pointers and cannot capture anything.
struct Calls {
    QStringList printed;
    QStringList serviced;
    // An empty password makes onPassword return 1 without filling the buffer, which is how
    // PasswordFromTheCallbackEncrypts answers the question with a cancel.
    QByteArray password = "right";
    QByteArray comment;
    int cancelAfter = -1;  // service answers "stop" after this many calls
    std::function<void(const QString&)> whileServiced;  // runs at each service call
};
// Lives across tests, so SetUp replaces it with a fresh Calls before each one.
Calls calls;

// The text need not end within size, so qstrnlen stops the read at size bytes or at the first NUL,
// whichever comes first.
int onPrint(char* text, unsigned long size)
{
    calls.printed << QString::fromUtf8(text, int(qstrnlen(text, size)));
    return 0;
}
// Copies calls.comment with its terminating NUL into the library's buffer and returns 1; only
// consulted when options.comment is set.
int onComment(char* buffer)
{
    std::strcpy(buffer, calls.comment.constData());
    return 1;
}
// The two trailing strings are ignored; qstrncpy copies at most size - 1 bytes and always
// terminates the buffer.
int onPassword(char* buffer, int size, const char*, const char*)
{
    if (calls.password.isEmpty())
        return 1;
    qstrncpy(buffer, calls.password.constData(), size_t(size));
    return 0;
}
// The name is appended before the hook runs, so the hook already sees it in serviced. With
// cancelAfter 1 the first call returns 0 (size 1 is not > 1) and the second returns 1; a negative
// cancelAfter never stops.
int onService(const char* name, unsigned long)
{
    calls.serviced << QString::fromUtf8(name);
    if (calls.whileServiced)
        calls.whileServiced(QString::fromUtf8(name));
    return calls.cancelAfter >= 0 && calls.serviced.size() > calls.cancelAfter ? 1 : 0;
}

class InfoZipTest : public ArchiveFixture {
protected:
    // The library must be loaded before any pack; .hidden is added so the hidden-file test has a
    // dot file, and level and recurse are the defaults each test starts from.
    void SetUp() override
    {
        ArchiveFixture::SetUp();
        // Clears printed and serviced lines, the comment, the hook and cancelAfter left by the
        // previous test.
        calls = Calls {};
        ASSERT_TRUE(library.isLoaded());
        makeSampleTree(QStringLiteral("src"));
        writeFile(QStringLiteral("src/.hidden"), "dot file");
        // Level is a character digit, '0' to '9', not a number.
        options.level = '6';
        options.recurse = 1;
    }
    // Runs ZpArchive with the given names (relative to src).
    int pack(const QString& archive, const QStringList& names)
    {
        // Symbols are looked up on every call, and the order is fixed: ZpInit takes the callbacks,
        // ZpSetOptions the options, then ZpArchive runs.
        auto init = reinterpret_cast<ZpInitFn>(library.symbol("ZpInit"));
        auto set = reinterpret_cast<ZpSetOptionsFn>(library.symbol("ZpSetOptions"));
        auto zip = reinterpret_cast<ZpArchiveFn>(library.symbol("ZpArchive"));
        const ZpUserFunctions functions {onPrint, onComment, onPassword, onService};
        // options.rootFolder keeps only a pointer, so root must stay alive until ZpArchive
        // returns; it lives until pack ends.
        const QByteArray root = QFile::encodeName(path(QStringLiteral("src")));
        options.rootFolder = root.constData();
        init(&functions);
        set(&options);
        // make_unique value-initializes the record, so every slot not filled below stays null.
        auto record = std::make_unique<ZpNames>();
        // keep owns the UTF-8 bytes the record points into; without it the pointers would refer to
        // destroyed temporaries.
        QList<QByteArray> keep;
        for (const QString& n : names)
            keep << n.toUtf8();
        // Names go into slots 1..n and slot 0 repeats the first, with n + 1 passed as the count;
        // for {"docs\\*.*", "readme.txt"} the slots are docs, docs, readme and the count is 3.
        for (int i = 0; i < keep.size(); ++i)
            record->name[i + 1] = keep[i].constData();
        record->name[0] = keep.value(0).constData();
        // The encoded archive path is a temporary that lives to the end of this full expression,
        // which spans the call.
        return zip(int(keep.size()) + 1, QFile::encodeName(path(archive)).constData(), record.get());
    }
    // unzip -Z1 prints one member per line, folders with a trailing slash; sorting makes the
    // result independent of the order inside the archive.
    QStringList members(const QString& archive)
    {
        QByteArray out;
        run(QStringLiteral("unzip"), {QStringLiteral("-Z1"), path(archive)}, {}, &out);
        QStringList names = QString::fromUtf8(out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        names.sort();
        return names;
    }
    // Returns unzip's exit status for a quiet integrity test; capturing out keeps its output off
    // the test log.
    int testWithUnzip(const QString& archive)
    {
        QByteArray out;
        return run(QStringLiteral("unzip"), {QStringLiteral("-tq"), path(archive)}, {}, &out);
    }
    platform::ArchiverLibrary library {QStringLiteral("InfoZip32.dll")};
    // Zero-initialized once per test and kept between pack calls, so a flag set for one pack stays
    // set for the next until the test clears it.
    ZpOptions options {};
};

TEST_F(InfoZipTest, AddsFoldersRecursivelyAndUnzipAcceptsTheArchive)
{
    // Patterns use backslashes and are resolved against rootFolder; with recurse on, docs\*.* also
    // brings in the folder entries and docs/img.
    EXPECT_EQ(pack(QStringLiteral("new.zip"), {QStringLiteral("docs\\*.*"), QStringLiteral("readme.txt")}), 0);
    EXPECT_EQ(testWithUnzip(QStringLiteral("new.zip")), 0);
    EXPECT_EQ(members(QStringLiteral("new.zip")),
        (QStringList {"docs/", "docs/a.txt", "docs/img/", "docs/img/a.png", "readme.txt"}));
    EXPECT_TRUE(calls.printed.contains(QStringLiteral("  adding: docs/a.txt")));
    EXPECT_TRUE(calls.serviced.contains(QStringLiteral("readme.txt")));
    // Extracts the archive again so the content and modification time of a member can be compared
    // with the source file.
    run(QStringLiteral("unzip"), {QStringLiteral("-q"), path(QStringLiteral("new.zip")), QStringLiteral("-d"), path(QStringLiteral("check"))});
    EXPECT_EQ(readFile(QStringLiteral("check/docs/a.txt")), readFile(QStringLiteral("src/docs/a.txt")));
    EXPECT_EQ(QFileInfo(path(QStringLiteral("check/docs/a.txt"))).lastModified(),
        QDateTime(QDate(2004, 3, 7), QTime(14, 5, 6)));
}

TEST_F(InfoZipTest, WithoutRecurseOnlyTheFolderItselfIsTaken)
{
    options.recurse = 0;
    // With recurse off, only files directly in docs match: no folder entries and nothing from
    // docs/img.
    EXPECT_EQ(pack(QStringLiteral("flat.zip"), {QStringLiteral("docs\\*.*")}), 0);
    EXPECT_EQ(members(QStringLiteral("flat.zip")), QStringList {QStringLiteral("docs/a.txt")});
}

TEST_F(InfoZipTest, HiddenFilesOnlyWhenAsked)
{
    // The dot file is left out unless systemAndHidden is set.
    EXPECT_EQ(pack(QStringLiteral("plain.zip"), {QStringLiteral("*.*")}), 0);
    EXPECT_FALSE(members(QStringLiteral("plain.zip")).contains(QStringLiteral(".hidden")));
    options.systemAndHidden = 1;
    EXPECT_EQ(pack(QStringLiteral("all.zip"), {QStringLiteral("*.*")}), 0);
    EXPECT_TRUE(members(QStringLiteral("all.zip")).contains(QStringLiteral(".hidden")));
}

TEST_F(InfoZipTest, LevelZeroStoresAndNineDeflates)
{
    options.level = '0';
    ASSERT_EQ(pack(QStringLiteral("stored.zip"), {QStringLiteral("docs\\a.txt")}), 0);
    options.level = '9';
    ASSERT_EQ(pack(QStringLiteral("packed.zip"), {QStringLiteral("docs\\a.txt")}), 0);
    QByteArray stored, packed;
    // unzip -v names the method of each member: Stored for level '0', Defl:X for deflate at level
    // '9'.
    run(QStringLiteral("unzip"), {QStringLiteral("-v"), path(QStringLiteral("stored.zip"))}, {}, &stored);
    run(QStringLiteral("unzip"), {QStringLiteral("-v"), path(QStringLiteral("packed.zip"))}, {}, &packed);
    EXPECT_TRUE(stored.contains("Stored")) << stored.constData();
    EXPECT_TRUE(packed.contains("Defl:X")) << packed.constData();
}

TEST_F(InfoZipTest, UpdateFreshenMoveAndDelete)
{
    ASSERT_EQ(pack(QStringLiteral("a.zip"), {QStringLiteral("readme.txt")}), 0);
    // Freshen replaces only members already there, and only with newer files.
    writeFile(QStringLiteral("src/readme.txt"), "newer text", QDateTime(QDate(2010, 1, 1), QTime(10, 0)));
    options.freshen = 1;
    // empty.dat is not in the archive yet, so freshen passes it over and only readme.txt is
    // replaced.
    ASSERT_EQ(pack(QStringLiteral("a.zip"), {QStringLiteral("readme.txt"), QStringLiteral("empty.dat")}), 0);
    EXPECT_EQ(members(QStringLiteral("a.zip")), QStringList {QStringLiteral("readme.txt")});
    EXPECT_TRUE(calls.printed.contains(QStringLiteral("freshening: readme.txt")));
    // Update adds new members and skips up-to-date ones.
    options.freshen = 0;
    options.update = 1;
    calls.printed.clear();
    // After the freshen readme.txt is up to date, so the only line printed is the one adding
    // empty.dat.
    ASSERT_EQ(pack(QStringLiteral("a.zip"), {QStringLiteral("readme.txt"), QStringLiteral("empty.dat")}), 0);
    EXPECT_EQ(calls.printed, QStringList {QStringLiteral("  adding: empty.dat")});
    // Move removes the packed sources.
    options.update = 0;
    options.move = 1;
    ASSERT_EQ(pack(QStringLiteral("a.zip"), {QStringLiteral("docs\\img\\*.*")}), 0);
    EXPECT_FALSE(exists(QStringLiteral("src/docs/img/a.png")));
    EXPECT_TRUE(members(QStringLiteral("a.zip")).contains(QStringLiteral("docs/img/a.png")));
    // Delete takes members and folders by name.
    options.move = 0;
    options.deleteEntries = 1;
    ASSERT_EQ(pack(QStringLiteral("a.zip"), {QStringLiteral("empty.dat"), QStringLiteral("docs/*.*")}), 0);
    EXPECT_EQ(members(QStringLiteral("a.zip")), QStringList {QStringLiteral("readme.txt")});
    EXPECT_EQ(testWithUnzip(QStringLiteral("a.zip")), 0);
    // A name that matches no member is expected to give 12, and deleting from an archive that does
    // not exist to give 13.
    EXPECT_EQ(pack(QStringLiteral("a.zip"), {QStringLiteral("nothing.here")}), 12);
    EXPECT_EQ(pack(QStringLiteral("missing.zip"), {QStringLiteral("readme.txt")}), 13);
}

TEST_F(InfoZipTest, MovingAFolderThatHoldsTheArchiveKeepsTheArchive)
{
    // The archive sits inside the very folder the next pack moves, so the move must leave the
    // archive itself in place and not pack it into itself.
    ASSERT_EQ(pack(QStringLiteral("src/docs/own.zip"), {QStringLiteral("readme.txt")}), 0);
    options.move = 1;
    ASSERT_EQ(pack(QStringLiteral("src/docs/own.zip"), {QStringLiteral("docs\\*.*")}), 0);
    ASSERT_TRUE(exists(QStringLiteral("src/docs/own.zip")));
    EXPECT_EQ(testWithUnzip(QStringLiteral("src/docs/own.zip")), 0);
    EXPECT_EQ(members(QStringLiteral("src/docs/own.zip")),
        (QStringList {"docs/", "docs/a.txt", "docs/img/", "docs/img/a.png", "readme.txt"}));
    EXPECT_FALSE(exists(QStringLiteral("src/docs/a.txt")));
}

TEST_F(InfoZipTest, MoveKeepsAFileChangedWhileItRan)
{
    // empty.dat is taken first; readme.txt's turn comes after it was changed on disk.
    calls.whileServiced = [this](const QString& name) {
        if (name == QLatin1String("readme.txt"))
            writeFile(QStringLiteral("src/empty.dat"), "written meanwhile");
    };
    options.move = 1;
    ASSERT_EQ(pack(QStringLiteral("m.zip"), {QStringLiteral("empty.dat"), QStringLiteral("readme.txt")}), 0);
    EXPECT_FALSE(exists(QStringLiteral("src/readme.txt")));
    EXPECT_EQ(readFile(QStringLiteral("src/empty.dat")), QByteArray("written meanwhile"));
}

TEST_F(InfoZipTest, NamesWithWildcardsOrBackslashesAreTakenAsTheyAreWhenSuchAFileExists)
{
    struct Case {
        QString name;    // the file to move, as given
        QString other;   // a file the name could be misread as
    };
    // Each name would pick up its other file if read as a pattern or as a path with a separator.
    const QList<Case> cases {
        {QStringLiteral("x*"), QStringLiteral("xyz")},
        {QStringLiteral("q?"), QStringLiteral("qz")},
        {QStringLiteral("a\\b"), QStringLiteral("a/b")},
    };
    options.move = 1;
    for (const Case& c : cases) {
        writeFile(QStringLiteral("src/") + c.name, "the chosen one");
        writeFile(QStringLiteral("src/") + c.other, "must stay");
        // The pointer difference is the case's index, giving lit0.zip, lit1.zip and lit2.zip.
        const QString archive = QStringLiteral("lit%1.zip").arg(&c - cases.data());
        ASSERT_EQ(pack(archive, {c.name}), 0) << qPrintable(c.name);
        EXPECT_EQ(members(archive), QStringList {c.name}) << qPrintable(c.name);
        EXPECT_FALSE(exists(QStringLiteral("src/") + c.name)) << qPrintable(c.name);
        EXPECT_EQ(readFile(QStringLiteral("src/") + c.other), QByteArray("must stay")) << qPrintable(c.name);
    }
}

TEST_F(InfoZipTest, LinksToFoldersAreLeftOutAndAMoveRemovesOnlyLinks)
{
    writeFile(QStringLiteral("outside/o.txt"), "outside");
    writeFile(QStringLiteral("src/l/f.txt"), "inside");
    writeFile(QStringLiteral("aside.txt"), "aside");
    // Link texts are relative to the link's own folder: src/l/../../outside is the outside folder
    // beside src.
    ASSERT_TRUE(QFile::link(QStringLiteral("../../outside"), path(QStringLiteral("src/l/dirlink"))));
    ASSERT_TRUE(QFile::link(QStringLiteral("../nowhere"), path(QStringLiteral("src/l/dangling"))));
    ASSERT_TRUE(QFile::link(QStringLiteral(".."), path(QStringLiteral("src/l/loop"))));
    ASSERT_TRUE(QFile::link(QStringLiteral("../../aside.txt"), path(QStringLiteral("src/l/filelink"))));
    ASSERT_TRUE(QFile::link(QStringLiteral("../outside"), path(QStringLiteral("src/topdirlink"))));
    options.systemAndHidden = 1;
    options.move = 1;
    ASSERT_EQ(pack(QStringLiteral("links.zip"), {QStringLiteral("l\\*.*"), QStringLiteral("topdirlink")}), 0);
    EXPECT_EQ(testWithUnzip(QStringLiteral("links.zip")), 0);
    // Folder links, the dangling link and the loop are all left out; the file link is packed as
    // l/filelink.
    EXPECT_EQ(members(QStringLiteral("links.zip")), (QStringList {"l/", "l/f.txt", "l/filelink"}));
    EXPECT_EQ(filesBelow(path(QStringLiteral("outside"))), QStringList {QStringLiteral("o.txt")});
    EXPECT_EQ(readFile(QStringLiteral("aside.txt")), QByteArray("aside"));
    // The move removes the file link itself while its target aside.txt keeps its content, and
    // dirlink, never packed, stays a link.
    EXPECT_FALSE(QFileInfo(path(QStringLiteral("src/l/filelink"))).isSymLink());
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("src/l/dirlink"))).isSymLink());
    EXPECT_FALSE(exists(QStringLiteral("src/l/f.txt")));
}

TEST_F(InfoZipTest, APipeInAFolderIsLeftOut)
{
    // A named pipe inside docs; opening it for reading would block, and the expected listing has
    // no entry for it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path(QStringLiteral("src/docs/pipe"))).constData(), 0600), 0);
    options.systemAndHidden = 1;
    ASSERT_EQ(pack(QStringLiteral("p.zip"), {QStringLiteral("docs\\*.*")}), 0);
    EXPECT_EQ(members(QStringLiteral("p.zip")), (QStringList {"docs/", "docs/a.txt", "docs/img/", "docs/img/a.png"}));
}

TEST_F(InfoZipTest, AFileNameNotInTheSystemEncodingFailsTheMoveAndMovesNothing)
{
    // The name is built from raw bytes and made with fopen, bypassing QFile's name encoding.
    const QByteArray odd = QFile::encodeName(path(QStringLiteral("src/docs"))) + "/caf\xe9.txt";
    FILE* file = std::fopen(odd.constData(), "w");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
    options.move = 1;
    EXPECT_NE(pack(QStringLiteral("n.zip"), {QStringLiteral("docs\\*.*")}), 0);
    // After the failure every file under docs is still there, the odd name included.
    EXPECT_EQ(pathsBelow(QFile::encodeName(path(QStringLiteral("src/docs")))),
        (QList<QByteArray> {"a.txt", "caf\xe9.txt", "img", "img/a.png"}));
}

TEST_F(InfoZipTest, PasswordFromTheCallbackEncrypts)
{
    options.encrypt = 1;
    ASSERT_EQ(pack(QStringLiteral("locked.zip"), {QStringLiteral("readme.txt")}), 0);
    QByteArray out;
    // Extraction with the wrong passphrase must fail; its target is a folder that already exists.
    EXPECT_NE(run(QStringLiteral("bsdtar"), {QStringLiteral("-xf"), path(QStringLiteral("locked.zip")),
                  QStringLiteral("--passphrase"), QStringLiteral("wrong"), QStringLiteral("-C"), path(QStringLiteral("src/docs"))}, {}, &out), 0);
    // bsdtar -C needs the target folder to exist.
    QDir().mkpath(path(QStringLiteral("out")));
    EXPECT_EQ(run(QStringLiteral("bsdtar"), {QStringLiteral("-xf"), path(QStringLiteral("locked.zip")),
                  QStringLiteral("--passphrase"), QStringLiteral("right"), QStringLiteral("-C"), path(QStringLiteral("out"))}, {}, &out), 0)
        << out.constData();
    EXPECT_EQ(readFile(QStringLiteral("out/readme.txt")), readFile(QStringLiteral("src/readme.txt")));
    // The traditional cipher: unzip reads it too, stored members (level 0) as well.
    EXPECT_EQ(run(QStringLiteral("unzip"), {QStringLiteral("-tq"), QStringLiteral("-P"), QStringLiteral("right"), path(QStringLiteral("locked.zip"))}), 0);
    // encrypt is still set, so this checks that stored members are encrypted too.
    options.level = '0';
    ASSERT_EQ(pack(QStringLiteral("stored.zip"), {QStringLiteral("readme.txt"), QStringLiteral("empty.dat")}), 0);
    EXPECT_EQ(run(QStringLiteral("unzip"), {QStringLiteral("-tq"), QStringLiteral("-P"), QStringLiteral("right"), path(QStringLiteral("stored.zip"))}), 0);
    EXPECT_NE(run(QStringLiteral("unzip"), {QStringLiteral("-tq"), QStringLiteral("-P"), QStringLiteral("wrong"), path(QStringLiteral("stored.zip"))}, {}, &out), 0);
    // Cancelling the password question packs nothing.
    calls.password.clear();
    // The cancelled question is expected to give 9 and no archive file at all.
    EXPECT_EQ(pack(QStringLiteral("never.zip"), {QStringLiteral("readme.txt")}), 9);
    EXPECT_FALSE(exists(QStringLiteral("never.zip")));
}

TEST_F(InfoZipTest, CommentFromTheCallback)
{
    options.comment = 1;
    calls.comment = "packed for the test";
    ASSERT_EQ(pack(QStringLiteral("c.zip"), {QStringLiteral("readme.txt")}), 0);
    QByteArray out;
    run(QStringLiteral("unzip"), {QStringLiteral("-z"), path(QStringLiteral("c.zip"))}, {}, &out);
    EXPECT_TRUE(out.contains("packed for the test")) << out.constData();
}

TEST_F(InfoZipTest, ServiceCallbackCancelsAndLeavesTheOldArchive)
{
    ASSERT_EQ(pack(QStringLiteral("keep.zip"), {QStringLiteral("readme.txt")}), 0);
    const QByteArray before = readFile(QStringLiteral("keep.zip"));
    // The second service call answers stop, so the pack gives 9 and keep.zip stays byte for byte
    // as it was.
    calls.cancelAfter = 1;
    EXPECT_EQ(pack(QStringLiteral("keep.zip"), {QStringLiteral("*.*"), QStringLiteral("docs\\*.*")}), 9);
    EXPECT_EQ(readFile(QStringLiteral("keep.zip")), before);
}

TEST_F(InfoZipTest, FullPathNamesKeepTheBaseFolder)
{
    const QString base = path(QStringLiteral("src"));
    ASSERT_EQ(pack(QStringLiteral("full.zip"), {base + QStringLiteral("/readme.txt")}), 0);
    QString expected = base + QStringLiteral("/readme.txt");
    // The member keeps the whole path minus its leading slash; if base were /t/src the member
    // would be t/src/readme.txt.
    expected.remove(0, 1);
    EXPECT_EQ(members(QStringLiteral("full.zip")), QStringList {expected});
}

} // namespace
