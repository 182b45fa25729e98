// The ZIP packing engine on real trees: the archives are read back with unzip and bsdtar.
#include "archiver/ArcErrorBox.h"
#include "archiver/engine/ArcRunUi.h"
#include "archiver/engine/cArcJob.h"
#include "archiver/engine/mZip.h"
#include "common/mmFile.h"

#include "tests/archiver/ArchiveFixture.h"
#include "platform/prompt/SystemMessageBox.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/WaitUntil.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <functional>
#include <optional>

#include <sys/mount.h>

using namespace duopane::test;
using platform::QuestionKind;

namespace {

// Keeps what the engine shows; can cancel after some files and give a password.
class RecordingUi : public ArcRunUi {
public:
    // Each Open is kept as "caption|summary".
    void Open(const QString& caption, const QString& summary) override
    {
        opened << caption + QLatin1Char('|') + summary;
    }
    void SetPrg1(qint64 v, qint64 m) override
    {
        // A negative value or a max of zero or less leaves the previous number in place, so -1
        // means it was never set.
        if (v >= 0)
            value = v;
        if (m > 0)
            max = m;
    }
    void Summary(const QString& text) override
    {
        if (!text.isEmpty())
            summaries << text;
    }
    void Action(const QString& caption) override { actions << caption; }
    void CurrentFile(const QString& folder, const QString& file) override { files << folder + QLatin1Char('|') + file; }
    // With cancelAfterFiles set to n ≥ 0, cancellation starts once more than n files were shown;
    // for example, 1 turns true after the second file. -1 never cancels.
    bool Canceled() const override { return cancelAfterFiles >= 0 && files.size() > cancelAfterFiles; }
    void Close() override { ++closed; }
    std::optional<QString> Password(const QString&) override
    {
        // whenAsked runs before the answer, so a test can act while the engine waits for the
        // password. password stays std::nullopt unless a test sets it.
        ++passwordAsked;
        if (whenAsked)
            whenAsked();
        return password;
    }

    QStringList opened, summaries, actions, files;
    qint64 value = -1, max = -1;
    int closed = 0, passwordAsked = 0, cancelAfterFiles = -1;
    std::optional<QString> password;
    std::function<void()> whenAsked;
};

// Three names from the sample tree, each followed by CRLF.
const QString Samples = QStringLiteral("docs\r\nreadme.txt\r\nempty.dat\r\n");

class ZipEngineTest : public ArchiveFixture {
protected:
    void SetUp() override
    {
        ArchiveFixture::SetUp();
        // The prompt is cleared at the start and the end so questions from another test are never
        // counted here.
        prompt().clear();
        makeSampleTree(QStringLiteral("src"));
        base = path(QStringLiteral("src/"));
    }
    void TearDown() override
    {
        EXPECT_TRUE(prompt().allAnswered());
        prompt().clear();
        ArchiveFixture::TearDown();
    }
    // Extracts with unzip and compares every file with the source tree.
    void expectSameTree(const QString& archive, const QString& source = QStringLiteral("src"))
    {
        QByteArray out;
        // unzip -t first checks the archive; then it is extracted into out, and both names and
        // contents are compared with the source.
        ASSERT_EQ(run(QStringLiteral("unzip"), {QStringLiteral("-t"), path(archive)}, {}, &out), 0) << out.constData();
        ASSERT_EQ(run(QStringLiteral("unzip"), {QStringLiteral("-o"), QStringLiteral("-d"), path(QStringLiteral("out")),
                      path(archive)}, {}, &out), 0);
        const QStringList files = filesBelow(path(source));
        EXPECT_EQ(filesBelow(path(QStringLiteral("out"))), files);
        for (const QString& f : files)
            EXPECT_EQ(readFile(QStringLiteral("out/") + f), readFile(source + QLatin1Char('/') + f)) << qPrintable(f);
    }
    void expectBox(const QString& title, const QString& text)
    {
        // This scripts one box that checks both its title and its text and answers IDOK.
        prompt().expect(QuestionKind::SystemMessageBox, text, [title, text](const platform::Question& q) -> platform::Answer {
            EXPECT_EQ(q.title, title);
            EXPECT_EQ(q.text, text);
            return {platform::IDOK, {}};
        });
    }
    // A run as the windows make one: a failure told in its box.
    static common::Status zipRun(const QString& command, const QString& archive, const QString& base,
        const QString& list, ArcRunUi* ui)
    {
        common::Status status = mZip::run(command, archive, base, list, ui);
        // Command errors appear under Zip Message, while errors from packing appear under
        // Compression Error, as the tests below expect.
        ArcErrorBox::Show(status, QStringLiteral("Zip Message"));
        return status;
    }

    QString base;
    RecordingUi ui;
};

TEST_F(ZipEngineTest, CommandsParse)
{
    struct Case {
        const char* text;
        mZip::CommandError error;
        QChar action = {};
        bool recurse = false, system = false, verbose = false, fullPath = false, encrypt = false;
        char level = '6';
    };
    // The letter may be lower case, spaces may appear anywhere, and -L works like -l. -r sets
    // recurse, -s systemAndHidden, -v verbose, -d fullPath and -p encrypt, while -x sets nothing.
    // "a -l" with no digit is a BadLevel but "d -l" keeps '6'. The command must be a single known
    // letter.
    const Case cases[] = {
        {"a -r -s -v -l6", mZip::CommandError::None, u'A', true, true, true, false, false, '6'},
        {"  u   -d -p  -l9 ", mZip::CommandError::None, u'U', false, false, false, true, true, '9'},
        {"F -L0", mZip::CommandError::None, u'F', false, false, false, false, false, '0'},
        {"m -x -l1", mZip::CommandError::None, u'M', false, false, false, false, false, '1'},
        {"d -l", mZip::CommandError::None, u'D', false, false, false, false, false, '6'},
        {"a -l", mZip::CommandError::BadLevel},
        {"a -lx", mZip::CommandError::BadLevel},
        {"z -r", mZip::CommandError::UnknownCommand},
        {"add", mZip::CommandError::UnknownCommand},
        {"", mZip::CommandError::UnknownCommand},
    };
    for (const Case& c : cases) {
        mZip::Command command;
        ASSERT_EQ(mZip::ParseCommand(QString::fromLatin1(c.text), command), c.error) << c.text;
        if (c.error != mZip::CommandError::None)
            continue;
        EXPECT_EQ(command.action, c.action) << c.text;
        EXPECT_EQ(command.recurse, c.recurse) << c.text;
        EXPECT_EQ(command.systemAndHidden, c.system) << c.text;
        EXPECT_EQ(command.verbose, c.verbose) << c.text;
        EXPECT_EQ(command.fullPath, c.fullPath) << c.text;
        EXPECT_EQ(command.encrypt, c.encrypt) << c.text;
        EXPECT_EQ(command.level, c.level) << c.text;
    }
}

TEST_F(ZipEngineTest, BadCommandsShowTheZipMessageAndRunNothing)
{
    expectBox(QStringLiteral("Zip Message"), QStringLiteral("Unknown command"));
    EXPECT_FALSE(zipRun(QStringLiteral("q -r"), path(QStringLiteral("a.zip")), base, Samples, &ui));
    expectBox(QStringLiteral("Zip Message"), QStringLiteral("Compression Level Error"));
    EXPECT_FALSE(zipRun(QStringLiteral("a -r -lz"), path(QStringLiteral("a.zip")), base, Samples, &ui));
    // Neither bad command opens the UI or creates the archive.
    EXPECT_TRUE(ui.opened.isEmpty());
    EXPECT_FALSE(exists(QStringLiteral("a.zip")));
}

TEST_F(ZipEngineTest, EmptyListDoesNothing)
{
    // Empty lists and lists of blank lines fail before anything is opened.
    for (const QString& list : {QString(), QStringLiteral("\r\n"), QStringLiteral("\r\n\r\n")})
        EXPECT_FALSE(zipRun(QStringLiteral("a -r"), path(QStringLiteral("a.zip")), base, list, &ui));
    EXPECT_TRUE(ui.opened.isEmpty());
    EXPECT_FALSE(exists(QStringLiteral("a.zip")));
}

TEST_F(ZipEngineTest, NamesForTheLibrary)
{
    mZip::Command add;
    mZip::ParseCommand(QStringLiteral("a -r -s -v -l6"), add);
    EXPECT_EQ(mZip::PackNames(add, base, QStringLiteral("docs\r\nreadme.txt\r\n\"empty.dat\"\r\n\r\n")),
        (QStringList {"docs/*.*", "readme.txt", "empty.dat"}));
    mZip::Command full;
    mZip::ParseCommand(QStringLiteral("a -d -l6"), full);
    for (const QString& name : mZip::PackNames(full, base, Samples))
        EXPECT_TRUE(name.startsWith(base)) << qPrintable(name);
    EXPECT_EQ(mZip::PackNames(full, base, QStringLiteral("docs")).first(), base + QStringLiteral("docs/*.*"));
    // A Windows-style base keeps its own separator.
    EXPECT_EQ(mZip::PackNames(add, QStringLiteral("C:\\nowhere"), QStringLiteral("x\\\r\ny")),
        (QStringList {"x\\*.*", "y"}));
    mZip::Command del;
    mZip::ParseCommand(QStringLiteral("d"), del);
    EXPECT_EQ(mZip::PackNames(del, QString(), QStringLiteral("a.txt\r\ndocs/*.*\r\n\"my file.txt\"\r\n")),
        (QStringList {"a.txt", "docs/*.*", "my file.txt"}));
}

TEST_F(ZipEngineTest, PacksATreeAndShowsItsProgress)
{
    ASSERT_TRUE(zipRun(QStringLiteral("a -r -s -l9"), path(QStringLiteral("new.zip")), base, Samples, &ui));
    expectSameTree(QStringLiteral("new.zip"));
    EXPECT_EQ(ui.opened, QStringList {QStringLiteral("new.zip|Preprocessing ... Wait a second!")});
    const qint64 total = 40 * 14 + 100 * 17 + 15;
    // The bar ends full: max and value both equal 2,275.
    EXPECT_EQ(ui.max, total);
    EXPECT_EQ(ui.value, total);
    EXPECT_TRUE(ui.actions.contains(QStringLiteral("Adding... ")));
    // The folder shown is cut to about 35 characters.
    EXPECT_TRUE(ui.files.contains(mmFile::CompactPath(path(QStringLiteral("src/docs/")), 35).toLower()
        + QStringLiteral("|a.txt"))) << qPrintable(ui.files.join(QLatin1Char(',')));
    for (const QString& shown : ui.files)
        EXPECT_LE(shown.section(QLatin1Char('|'), 0, 0).size(), 40) << qPrintable(shown);
    EXPECT_FALSE(ui.summaries.isEmpty());
    EXPECT_TRUE(ui.summaries.last().endsWith(QLatin1String(" files added"))) << qPrintable(ui.summaries.last());
    EXPECT_EQ(ui.closed, 1);
}

TEST_F(ZipEngineTest, FullPathNamesCarryTheBase)
{
    ASSERT_TRUE(zipRun(QStringLiteral("a -d -l6"), path(QStringLiteral("full.zip")), base,
        QStringLiteral("readme.txt\r\n"), &ui));
    QString member = path(QStringLiteral("src/readme.txt"));
    // mid(1) drops the leading slash: a full-path member is the absolute path without its root
    // slash.
    EXPECT_EQ(zipMembers(QStringLiteral("full.zip")), QStringList {member.mid(1)});
}

TEST_F(ZipEngineTest, DeletesEntriesIncludingQuotedNames)
{
    writeFile(QStringLiteral("src/my file.txt"), "spaced");
    ASSERT_TRUE(zipRun(QStringLiteral("a -r -l6"), path(QStringLiteral("d.zip")), base,
        Samples + QStringLiteral("my file.txt\r\n"), &ui));
    RecordingUi deleting;
    // The delete runs with an empty base. The quoted name, a plain file and a folder pattern
    // remove everything but empty.dat.
    ASSERT_TRUE(zipRun(QStringLiteral("d"), path(QStringLiteral("d.zip")), QString(),
        QStringLiteral("\"my file.txt\"\r\nreadme.txt\r\ndocs/*.*\r\n"), &deleting));
    EXPECT_EQ(zipMembers(QStringLiteral("d.zip")), QStringList {QStringLiteral("empty.dat")});
    EXPECT_TRUE(deleting.actions.contains(QStringLiteral("Deleting... ")));
    EXPECT_GE(deleting.max, 3);
}

TEST_F(ZipEngineTest, ManyNamesGoInSeveralCalls)
{
    QStringList names;
    // All 4,100 names given in a single list must reach the archive.
    for (int i = 0; i < 4100; ++i) {
        const QString name = QStringLiteral("f%1.txt").arg(i);
        QFile file(path(QStringLiteral("many/") + name));
        QDir().mkpath(path(QStringLiteral("many")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(name.toUtf8());
        names << name;
    }
    ASSERT_TRUE(zipRun(QStringLiteral("a -l0"), path(QStringLiteral("many.zip")), path(QStringLiteral("many")),
        names.join(QStringLiteral("\r\n")), &ui));
    EXPECT_EQ(zipMembers(QStringLiteral("many.zip")).size(), 4100);
}

TEST_F(ZipEngineTest, NothingToDoIsAnError)
{
    // Freshening a new archive finds nothing to freshen.
    expectBox(QStringLiteral("Compression Error"), QStringLiteral("Nothing To Do"));
    // There is no archive to freshen, so the run fails, writes nothing and still closes the UI
    // once.
    EXPECT_FALSE(zipRun(QStringLiteral("f -l6"), path(QStringLiteral("none.zip")), base, Samples, &ui));
    EXPECT_FALSE(exists(QStringLiteral("none.zip")));
    EXPECT_EQ(ui.closed, 1);
}

TEST_F(ZipEngineTest, AFullDiskFailsAndKeepsTheSources)
{
    QString reason;
    if (!mountTmpfs(QStringLiteral("small"), QStringLiteral("64k"), &reason))
        GTEST_SKIP() << qPrintable(reason);
    // 512 KiB of random bytes stored with -l0 cannot fit in 64 KiB. A failed move must leave both
    // sources untouched.
    QByteArray noise(512 * 1024, '\0');
    for (char& c : noise)
        c = char(QRandomGenerator::global()->generate());
    writeFile(QStringLiteral("src/noise.bin"), noise);
    prompt().expect(QuestionKind::SystemMessageBox, QString(), [](const platform::Question& q) -> platform::Answer {
        EXPECT_EQ(q.title, QStringLiteral("Compression Error"));
        EXPECT_FALSE(q.text.isEmpty());
        return {platform::IDOK, {}};
    });
    EXPECT_FALSE(zipRun(QStringLiteral("m -l0"), path(QStringLiteral("small/big.zip")), base,
        QStringLiteral("noise.bin\r\nreadme.txt"), &ui));
    EXPECT_FALSE(exists(QStringLiteral("small/big.zip")));
    EXPECT_EQ(readFile(QStringLiteral("src/noise.bin")), noise);
    EXPECT_TRUE(exists(QStringLiteral("src/readme.txt")));
}

TEST_F(ZipEngineTest, AReadOnlyFolderFails)
{
    QString reason;
    if (!mountTmpfs(QStringLiteral("ro"), QStringLiteral("1m"), &reason))
        GTEST_SKIP() << qPrintable(reason);
    const QByteArray ro = QFile::encodeName(path(QStringLiteral("ro")));
    // The tmpfs is remounted read-only; any error text is accepted, and only the title is checked.
    ASSERT_EQ(::mount("none", ro.constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);
    prompt().expect(QuestionKind::SystemMessageBox, QString(), [](const platform::Question& q) -> platform::Answer {
        EXPECT_EQ(q.title, QStringLiteral("Compression Error"));
        EXPECT_FALSE(q.text.isEmpty());
        return {platform::IDOK, {}};
    });
    EXPECT_FALSE(zipRun(QStringLiteral("a -r -l6"), path(QStringLiteral("ro/x.zip")), base, Samples, &ui));
    EXPECT_FALSE(exists(QStringLiteral("ro/x.zip")));
}

TEST_F(ZipEngineTest, MoveRemovesTheSourcesAfterSuccess)
{
    ASSERT_TRUE(zipRun(QStringLiteral("m -r -l6"), path(QStringLiteral("moved.zip")), base,
        QStringLiteral("docs\r\nreadme.txt"), &ui));
    // Folder entries are listed too. Only the named sources are removed, so empty.dat, which was
    // not listed, stays.
    EXPECT_EQ(zipMembers(QStringLiteral("moved.zip")), (QStringList {"docs/", "docs/a.txt", "docs/img/", "docs/img/a.png",
        "readme.txt"}));
    EXPECT_FALSE(exists(QStringLiteral("src/docs")));
    EXPECT_FALSE(exists(QStringLiteral("src/readme.txt")));
    EXPECT_TRUE(exists(QStringLiteral("src/empty.dat")));
}

TEST_F(ZipEngineTest, CancelStopsTheLibrary)
{
    // Cancellation starts after the second file is shown. The move then writes no archive and
    // leaves all four sample files in src.
    ui.cancelAfterFiles = 1;
    expectBox(QStringLiteral("Compression Error"), QStringLiteral("User Interrupted Or Abnormal Termination"));
    EXPECT_FALSE(zipRun(QStringLiteral("m -r -s -l6"), path(QStringLiteral("c.zip")), base, Samples, &ui));
    EXPECT_FALSE(exists(QStringLiteral("c.zip")));
    EXPECT_EQ(filesBelow(path(QStringLiteral("src"))).size(), 4);  // nothing moved
}

TEST_F(ZipEngineTest, EncryptsWithThePasswordAskedOnce)
{
    ui.password = QStringLiteral("s3cret");
    ASSERT_TRUE(zipRun(QStringLiteral("a -r -p -l6"), path(QStringLiteral("e.zip")), base, Samples, &ui));
    // One password serves the whole run, though several files are encrypted.
    EXPECT_EQ(ui.passwordAsked, 1);
    // Every unzip reads it.
    QByteArray wrong;
    // A wrong password must fail in both unzip and bsdtar, and the right one must give back the
    // same tree.
    EXPECT_NE(run(QStringLiteral("unzip"), {QStringLiteral("-tq"), QStringLiteral("-P"), QStringLiteral("wrong"), path(QStringLiteral("e.zip"))}, {}, &wrong), 0);
    ASSERT_EQ(run(QStringLiteral("unzip"), {QStringLiteral("-q"), QStringLiteral("-P"), QStringLiteral("s3cret"), path(QStringLiteral("e.zip")),
                  QStringLiteral("-d"), path(QStringLiteral("unzipped"))}), 0);
    EXPECT_EQ(filesBelow(path(QStringLiteral("unzipped"))), filesBelow(path(QStringLiteral("src"))));
    EXPECT_EQ(readFile(QStringLiteral("unzipped/docs/a.txt")), readFile(QStringLiteral("src/docs/a.txt")));
    QDir().mkpath(path(QStringLiteral("out")));
    QByteArray out;
    EXPECT_NE(run(QStringLiteral("bsdtar"), {QStringLiteral("-xf"), path(QStringLiteral("e.zip")),
                  QStringLiteral("--passphrase"), QStringLiteral("wrong"), QStringLiteral("-C"), path(QStringLiteral("out"))}, {}, &out), 0);
    ASSERT_EQ(run(QStringLiteral("bsdtar"), {QStringLiteral("-xf"), path(QStringLiteral("e.zip")),
                  QStringLiteral("--passphrase"), QStringLiteral("s3cret"), QStringLiteral("-C"), path(QStringLiteral("out"))}, {}, &out), 0)
        << out.constData();
    EXPECT_EQ(readFile(QStringLiteral("out/docs/a.txt")), readFile(QStringLiteral("src/docs/a.txt")));
}

TEST_F(ZipEngineTest, CancelledPasswordWritesNothing)
{
    expectBox(QStringLiteral("Compression Error"), QStringLiteral("User Interrupted Or Abnormal Termination"));
    // ui.password is unset, so the answer is std::nullopt and the run ends as interrupted without
    // writing an archive.
    EXPECT_FALSE(zipRun(QStringLiteral("a -r -p -l6"), path(QStringLiteral("p.zip")), base, Samples, &ui));
    EXPECT_EQ(ui.passwordAsked, 1);
    EXPECT_FALSE(exists(QStringLiteral("p.zip")));
}

TEST_F(ZipEngineTest, CommentFromTheInputBox)
{
    // -c asks for the comment through the input box, and unzip -z prints it back.
    prompt().expect(QuestionKind::InputBox, QStringLiteral("Enter the comment"), 1, QStringLiteral("packed for you"));
    ASSERT_TRUE(zipRun(QStringLiteral("a -c -l6"), path(QStringLiteral("k.zip")), base, QStringLiteral("readme.txt"), &ui));
    QByteArray out;
    ASSERT_EQ(run(QStringLiteral("unzip"), {QStringLiteral("-z"), path(QStringLiteral("k.zip"))}, {}, &out), 0);
    EXPECT_TRUE(out.contains("packed for you")) << out.constData();
}

TEST_F(ZipEngineTest, ASecondRunWaitsForTheFirst)
{
    // The first run goes on a worker; while it waits for its password, something asks for another.
    common::Status second;
    ui.password = QStringLiteral("s3cret");
    // whenAsked starts a second run while the first is waiting for its password. That second run
    // must get the "Another archive is being compressed" box, fail and write no two.zip.
    ui.whenAsked = [&] {
        second = zipRun(QStringLiteral("a -l6"), path(QStringLiteral("two.zip")), base, QStringLiteral("readme.txt"), nullptr);
    };
    prompt().expect(QuestionKind::SystemMessageBox, QStringLiteral("Another archive is being compressed"), platform::IDOK);
    cArcJob job(ui);
    std::optional<common::Status> first;
    QObject::connect(&job, &cArcJob::Finished, [&first](const common::Status& status) { first = status; });
    const QString archive = path(QStringLiteral("one.zip"));
    // archive and base are copied into the work, so the worker reads no fixture member.
    job.Start([archive, base = base](ArcRunUi& relay) {
        return mZip::run(QStringLiteral("a -r -p -l6"), archive, base, Samples, &relay);
    });
    ASSERT_TRUE(waitUntil([&first] { return first.has_value(); }));
    ASSERT_TRUE(*first);
    EXPECT_FALSE(second);
    EXPECT_FALSE(exists(QStringLiteral("two.zip")));
    // Once it is done, the next run goes.
    EXPECT_TRUE(zipRun(QStringLiteral("a -l6"), path(QStringLiteral("two.zip")), base, QStringLiteral("readme.txt"), nullptr));
}

TEST_F(ZipEngineTest, FullMessagesCountTheLibrarysDots)
{
    // With full messages the library prints a dot per 32768 bytes packed and the bar follows them,
    // not the files.
    const qint64 size = 200 * 1024 + 123;
    writeFile(QStringLiteral("src/big.bin"), QByteArray(int(size), 'b'));
    ASSERT_TRUE(zipRun(QStringLiteral("a -v -l0"), path(QStringLiteral("v.zip")), base, QStringLiteral("big.bin"), &ui));
    EXPECT_EQ(ui.max, size);
    EXPECT_EQ(ui.value, size / 32768 * 32768);
    RecordingUi quiet;
    ASSERT_TRUE(zipRun(QStringLiteral("a -l0"), path(QStringLiteral("q.zip")), base, QStringLiteral("big.bin"), &quiet));
    EXPECT_EQ(quiet.value, size);
}

} // namespace
