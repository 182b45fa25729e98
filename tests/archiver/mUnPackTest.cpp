/*
 * Tests the extraction helpers that build, order and check name lists, write list files and run an
 * extraction through a kind's driver, with failures shown in a titled box. The progress tests
 * drive a driver directly with a callback that records every report and can stop the run. Most of
 * them are run for both TAR and ZIP, with extra ZIP password and arj cases. The window tests go
 * through ArcRunWindows to check that a progress window appears only for a long run and that its
 * Cancel ends it. Archives are made by running the zip, tar and arj tools on a src tree.
 */
#include "archiver/engine/mUnPack.h"

#include "archiver/ArcErrorBox.h"
#include "archiver/ArcRunWindows.h"
#include "archiver/engine/ArchiverDrivers.h"
#include "archiver/engine/ArchiverState.h"
#include "archiver/fArcProgress.h"
#include "common/mmFile.h"
#include "tests/archiver/AceWriter.h"
#include "tests/archiver/ArchiveFixture.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/WaitUntil.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <functional>
#include <optional>

using namespace duopane::test;
using platform::QuestionKind;

namespace {

class UnPackListsTest : public ArchiveFixture {
protected:
    void SetUp() override
    {
        ArchiveFixture::SetUp();
        QDir().mkpath(path(QStringLiteral("temp")));
        // tempFolder keeps the trailing slash that WriteListFile's result is compared against.
        tempFolder = path(QStringLiteral("temp/"));
    }
    // The runner as the extraction dialog uses it: a failure told in the "Extraction Message" box.
    static bool runExtraction(qint32 kind, const QString& command, const QString& archive, const QString& target,
        const QString& list, ArcRunUi* ui = nullptr)
    {
        const common::Status status = mUnPack::RunExtraction(kind, command, archive, target, list, ui);
        // Show gets every status, success included; the tests that succeed expect no question to
        // have been asked.
        ArcErrorBox::Show(status, QStringLiteral("Extraction Message"));
        return bool(status);
    }
    QString tempFolder;
    QString sampleZip()
    {
        makeSampleTree(QStringLiteral("src"));
        // zip runs inside src on ".", so members are stored relative to src, and the archive lands
        // beside src as sample.zip.
        run(QStringLiteral("zip"), {QStringLiteral("-r"), QStringLiteral("-q"), QStringLiteral("../sample.zip"),
                                       QStringLiteral(".")},
            path(QStringLiteral("src")));
        return path(QStringLiteral("sample.zip"));
    }
};

TEST_F(UnPackListsTest, SelectionListFromItemKeys)
{
    const struct {
        QStringList keys;
        QString list;
    } cases[] = {
        {{}, {}},
        {{QStringLiteral("\\a.txt")}, QStringLiteral("a.txt\r\n")},
        {{QStringLiteral("\\docs\\")}, QStringLiteral("docs/*.*\r\n")},
        {{QStringLiteral("\\docs\\img\\c.png"), QStringLiteral("\\my file.txt")},
            QStringLiteral("docs/img/c.png\r\n\"my file.txt\"\r\n")},
        {{QStringLiteral("\\a,b.txt")}, QStringLiteral("\"a,b.txt\"\r\n")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(mUnPack::SelectionList(c.keys), c.list) << c.keys.join(u'|').toStdString();
}

TEST_F(UnPackListsTest, ReorderPutsFolderPatternsLast)
{
    // Plain names come first and folder patterns last, each group keeping its own order, and the
    // blank line is dropped. A list holding only a blank line becomes an empty string.
    EXPECT_EQ(mUnPack::ReorderList(QStringLiteral("docs/*.*\r\na.txt\r\n\r\nimg/*.*\r\nb.txt\r\n")),
        QStringLiteral("a.txt\r\nb.txt\r\ndocs/*.*\r\nimg/*.*\r\n"));
    EXPECT_EQ(mUnPack::ReorderList(QStringLiteral("\r\n")), QString());
}

TEST_F(UnPackListsTest, PackingListKeepsOnlyWhatExists)
{
    makeSampleTree(QStringLiteral("src"));
    writeFile(QStringLiteral("src/my file.txt"), "x");
    // In the worked list, " readme.txt " is trimmed and docs gains the given separator, or none
    // when the separator is empty. missing.txt and the blank line vanish and "my file.txt" is
    // quoted. Lines are joined with CRLF and have no final CRLF.
    const QString list = QStringLiteral(" readme.txt \r\ndocs\r\nmissing.txt\r\nmy file.txt\r\n\r\n");
    EXPECT_EQ(mUnPack::PackingList(path(QStringLiteral("src")), list, QStringLiteral("\\")),
        QStringLiteral("readme.txt\r\ndocs\\\r\n\"my file.txt\""));
    EXPECT_EQ(mUnPack::PackingList(path(QStringLiteral("src")), list, QString()),
        QStringLiteral("readme.txt\r\ndocs\r\n\"my file.txt\""));
}

TEST_F(UnPackListsTest, PackingListKeepsTheSpacesOfANameThatHasThem)
{
    writeFile(QStringLiteral("src/ x"), "chosen");
    writeFile(QStringLiteral("src/x"), "another file");
    writeFile(QStringLiteral("src/y"), "plain");
    // " x" exists on disk, so it keeps its leading space and is quoted, even though x also exists.
    // "y " does not exist, so it is trimmed to y.
    EXPECT_EQ(mUnPack::PackingList(path(QStringLiteral("src")), QStringLiteral(" x\r\ny \r\n"), QString()),
        QStringLiteral("\" x\"\r\ny"));
}

TEST_F(UnPackListsTest, ListFileLivesInTheTempFolder)
{
    // WriteListFile puts the text plus a final CRLF into a new DPX-named file directly inside the
    // temp folder, and a second call gets a different file. A temp folder that does not exist
    // yields an empty path.
    const QString file = mUnPack::WriteListFile(tempFolder, QStringLiteral("a.txt\r\ndocs/*.*"));
    ASSERT_FALSE(file.isEmpty());
    EXPECT_EQ(QFileInfo(file).absolutePath() + u'/', tempFolder);
    EXPECT_TRUE(QFileInfo(file).fileName().startsWith(QStringLiteral("DPX")));
    EXPECT_EQ(readFile(QStringLiteral("temp/") + QFileInfo(file).fileName()), "a.txt\r\ndocs/*.*\r\n");
    EXPECT_NE(mUnPack::WriteListFile(tempFolder, QStringLiteral("a")), file);

    tempFolder = path(QStringLiteral("gone/"));
    EXPECT_TRUE(mUnPack::WriteListFile(tempFolder, QStringLiteral("a")).isEmpty());
}

TEST_F(UnPackListsTest, RunnerExtractsThroughTheKindsDriver)
{
    const QString zip = sampleZip();
    const qint32 kind = ArchiverKind::Zip;
    const QString list = mUnPack::WriteListFile(tempFolder, QStringLiteral("docs/*.*"));
    // The '@' prefix names the list file. Only members under docs come out, and they keep their
    // folder names.
    ASSERT_TRUE(runExtraction(kind, QStringLiteral(" -x -i --j -o"), zip, path(QStringLiteral("out")),
        u'@' + list));
    EXPECT_EQ(filesBelow(path(QStringLiteral("out"))),
        (QStringList{QStringLiteral("docs/a.txt"), QStringLiteral("docs/img/a.png")}));
}

TEST_F(UnPackListsTest, RunnerReportsAFailureInTheExtractionBox)
{
    writeFile(QStringLiteral("broken.zip"), "PK\x03\x04 not really a zip");
    const qint32 kind = ArchiverKind::Zip;
    // Exactly one system message box is scripted, answered with 1, and it must be asked.
    prompt().expect(QuestionKind::SystemMessageBox, QStringLiteral("Extraction Message"), 1);
    EXPECT_FALSE(runExtraction(kind, QStringLiteral(" -x -i --j -o"), path(QStringLiteral("broken.zip")),
        path(QStringLiteral("out")), QStringLiteral("*.*")));
    EXPECT_TRUE(prompt().allAnswered());
}

TEST_F(UnPackListsTest, AceArchiveThatCannotBeOpenedIsAFailedExtraction)
{
    writeFile(QStringLiteral("garbage.ace"), "not an ace archive at all");
    const qint32 kind = ArchiverKind::Ace;
    // A file that is not an archive and a file that does not exist fail the same way. The prompt
    // is cleared each pass so each name's question is counted alone.
    for (const QString& name : {QStringLiteral("garbage.ace"), QStringLiteral("missing.ace")}) {
        SCOPED_TRACE(name.toStdString());
        prompt().clear();
        prompt().expect(QuestionKind::SystemMessageBox, QStringLiteral("Can not open archive file"), 1);
        EXPECT_FALSE(runExtraction(kind, QStringLiteral("-D"), path(name), path(QStringLiteral("out")),
            QStringLiteral("*.*")));
        EXPECT_TRUE(prompt().allAnswered());
        EXPECT_EQ(prompt().asked().value(0).title, QStringLiteral("Extraction Message"));
    }
    EXPECT_TRUE(filesBelow(path(QStringLiteral("out"))).isEmpty());
}

TEST_F(UnPackListsTest, AceArchiveExtractsThroughTheRunner)
{
    if (!have(QStringLiteral("unace")))
        GTEST_SKIP() << "unace is not installed";
    // The member written as docs\a.txt comes out as docs/a.txt.
    writeFile(QStringLiteral("sample.ace"), aceArchive({{"readme.txt", "read me"}, {"docs\\a.txt", "alpha"}}));
    const qint32 kind = ArchiverKind::Ace;
    EXPECT_TRUE(runExtraction(kind, QStringLiteral("-D"), path(QStringLiteral("sample.ace")),
        path(QStringLiteral("out")), QStringLiteral("*.*")));
    EXPECT_EQ(filesBelow(path(QStringLiteral("out"))), (QStringList{QStringLiteral("docs/a.txt"), QStringLiteral("readme.txt")}));
    EXPECT_TRUE(prompt().asked().isEmpty());
}


// One progress report: the member being worked on, the amount done so far and the run's total.
struct Report {
    QString member;
    qint64 done;
    qint64 total;
};

// That is 1,048,576 bytes.
constexpr qint64 bigSize = 1 << 20;

// Extraction progress and Cancel: the libraries tell how far a run is and stop when asked, and
// the progress window shows for a long run only, its Cancel stopping the run.
class ExtractionProgressTest : public UnPackListsTest, public ::testing::WithParamInterface<qint32> {
protected:
    // a.txt, b.bin (1 MiB, so its data comes in several pieces) and c.txt, in that order.
    QString makeArchive(qint32 kind)
    {
        writeFile(QStringLiteral("src/a.txt"), "alpha\n");
        writeFile(QStringLiteral("src/b.bin"), QByteArray(bigSize, 'b'));
        writeFile(QStringLiteral("src/c.txt"), "gamma\n");
        const QStringList names {QStringLiteral("a.txt"), QStringLiteral("b.bin"), QStringLiteral("c.txt")};
        // The arj branch serves only the arj test; the parametrised suite is instantiated for Tar
        // and Zip.
        if (kind == ArchiverKind::Arj) {
            EXPECT_EQ(run(QStringLiteral("arj"), QStringList {QStringLiteral("a"), QStringLiteral("-y"), path(QStringLiteral("p.arj"))} + names,
                          path(QStringLiteral("src"))),
                0);
            return path(QStringLiteral("p.arj"));
        }
        if (kind == ArchiverKind::Tar) {
            EXPECT_EQ(run(QStringLiteral("tar"), QStringList {QStringLiteral("-czf"), path(QStringLiteral("p.tgz"))} + names,
                          path(QStringLiteral("src"))),
                0);
            return path(QStringLiteral("p.tgz"));
        }
        EXPECT_EQ(run(QStringLiteral("zip"), QStringList {QStringLiteral("-q"), path(QStringLiteral("p.zip"))} + names,
                      path(QStringLiteral("src"))),
            0);
        return path(QStringLiteral("p.zip"));
    }

    // Extracts every member into out/ through the kind's driver; each report is kept and answered
    // by keepGoing. The run's return code.
    qint32 extract(qint32 kind, const QString& archive, const std::function<bool(const Report&)>& keepGoing)
    {
        auto driver = CreateArchiverDriver(kind);
        EXPECT_NE(driver, nullptr);
        // With no driver the failure is already recorded, and -1 is a code none of the tests
        // expect.
        if (!driver)
            return -1;
        // Each report is stored before keepGoing sees it, so a report that stops the run is always
        // the last one kept.
        driver->setCommandProgress([&](const QString& member, qint64 done, qint64 total) {
            reports << Report {member, done, total};
            return keepGoing(reports.last());
        });
        const QString command = kind == ArchiverKind::Tar ? QStringLiteral(" xvfo")
            : kind == ArchiverKind::Arj                   ? QStringLiteral(" x -i- -y+ -!@")
                                                          : QStringLiteral(" -x -i --j -o");
        driver->setCommandLine(command + u' ' + archive + u' ' + path(QStringLiteral("out/")) + QStringLiteral(" *.*"));
        // The callback is installed before the command line is set. ReturnCode then gives 0 for a
        // finished run and arcerr::UserCancel after a stop, as the tests expect.
        return driver->ReturnCode();
    }

    // A member is reported many times, so names are kept once each, in first-seen order.
    QStringList membersInOrder() const
    {
        QStringList names;
        for (const Report& r : reports)
            if (!names.contains(r.member))
                names << r.member;
        return names;
    }

    QList<Report> reports;
};

TEST_P(ExtractionProgressTest, ARunTellsEveryMemberAndHowFarItIs)
{
    const qint32 kind = GetParam();
    const QString archive = makeArchive(kind);
    ASSERT_EQ(extract(kind, archive, [](const Report&) { return true; }), 0);
    EXPECT_EQ(readFile(QStringLiteral("out/b.bin")), QByteArray(bigSize, 'b'));
    EXPECT_EQ(membersInOrder(), (QStringList {QStringLiteral("a.txt"), QStringLiteral("b.bin"), QStringLiteral("c.txt")}));
    // The big member is told piece by piece, not only at its start.
    EXPECT_GE(std::count_if(reports.cbegin(), reports.cend(), [](const Report& r) { return r.member == u"b.bin"; }), 4);
    // A TAR run is measured in archive bytes read, a ZIP run in member bytes written.
    const qint64 total = kind == ArchiverKind::Tar ? QFileInfo(archive).size() : bigSize + 12;
    qint64 last = 0;
    for (const Report& r : std::as_const(reports)) {
        EXPECT_EQ(r.total, total);
        EXPECT_GE(r.done, last) << "never backwards";
        EXPECT_LE(r.done, total);
        last = r.done;
    }
    // The last report must pass half the total, so the reports follow the run to its end.
    EXPECT_GT(last, total / 2);
}

TEST_P(ExtractionProgressTest, AStopInsideAMemberEndsTheRunAndLeavesNoPartOfIt)
{
    const qint32 kind = GetParam();
    const QString archive = makeArchive(kind);
    int bigReports = 0;
    // Stop once b.bin is partly written (each kind tells its start before the first piece).
    const qint32 code = extract(kind, archive, [&bigReports](const Report& r) {
        // ++bigReports reaches 3 only on the third b.bin report, which alone returns false; every
        // other report continues.
        return !(r.member == u"b.bin" && ++bigReports == 3);
    });
    EXPECT_EQ(code, arcerr::UserCancel);
    EXPECT_EQ(reports.last().member, QStringLiteral("b.bin")) << "nothing is told after the stop";
    EXPECT_EQ(readFile(QStringLiteral("out/a.txt")), QByteArray("alpha\n"));
    // The partly written b.bin is gone and c.txt was never begun, so only a whole a.txt remains.
    EXPECT_EQ(filesBelow(path(QStringLiteral("out"))), QStringList {QStringLiteral("a.txt")});
}

// The first encrypted member is unpacked once to prove the password: that pass is heard too.
TEST_F(ExtractionProgressTest, AStopWhileThePasswordIsProvenEndsTheRun)
{
    writeFile(QStringLiteral("src/b.bin"), QByteArray(bigSize, 'b'));
    // This makes one encrypted member, b.bin, with the password "right".
    ASSERT_EQ(run(QStringLiteral("zip"), {QStringLiteral("-q"), QStringLiteral("-P"), QStringLiteral("right"),
                  path(QStringLiteral("locked.zip")), QStringLiteral("b.bin")}, path(QStringLiteral("src"))),
        0);
    prompt().expect(QuestionKind::InputBox, QStringLiteral("b.bin"), 1, QStringLiteral("right"));
    // When keepGoing sees the third report, reports already holds 3 entries, so the first two
    // continue and the third stops.
    EXPECT_EQ(extract(ArchiverKind::Zip, path(QStringLiteral("locked.zip")), [this](const Report&) { return reports.size() < 3; }),
        arcerr::UserCancel);
    ASSERT_EQ(reports.size(), 3);
    EXPECT_EQ(reports.last().done, 0) << "stopped while proving, before anything was written";
    EXPECT_TRUE(prompt().allAnswered());
    EXPECT_TRUE(filesBelow(path(QStringLiteral("out"))).isEmpty());
}

// arj unpacks on its own and tells nothing as it goes: the run is heard while arj works, and a
// stop ends it before anything reaches the target.
TEST_F(ExtractionProgressTest, AnArjRunIsHeardAndAStopLeavesTheTargetAsItWas)
{
    if (!have(QStringLiteral("arj")))
        GTEST_SKIP() << "arj is not installed";
    const QString archive = makeArchive(ArchiverKind::Arj);
    ASSERT_EQ(extract(ArchiverKind::Arj, archive, [](const Report&) { return true; }), 0);
    EXPECT_FALSE(reports.isEmpty());
    EXPECT_EQ(readFile(QStringLiteral("out/b.bin")), QByteArray(bigSize, 'b'));

    // out is removed so the effect of the second run can be seen on its own.
    QDir(path(QStringLiteral("out"))).removeRecursively();
    reports.clear();
    // Refusing the very first report must leave exactly one report, a cancel code and nothing in
    // out.
    EXPECT_EQ(extract(ArchiverKind::Arj, archive, [](const Report&) { return false; }), arcerr::UserCancel);
    EXPECT_EQ(reports.size(), 1);
    EXPECT_TRUE(QDir(path(QStringLiteral("out"))).isEmpty()) << "no member and no staging folder left";
}

INSTANTIATE_TEST_SUITE_P(Kinds, ExtractionProgressTest, ::testing::Values(ArchiverKind::Tar, ArchiverKind::Zip),
    [](const ::testing::TestParamInfo<qint32>& info) {
        // The generator names the instances Tar and Zip instead of their numbers.
        return std::string(info.param == ArchiverKind::Tar ? "Tar" : "Zip");
    });

fArcProgress* shownProgressWindow()
{
    // Hidden progress windows are skipped, so only one actually on screen is returned.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* progress = qobject_cast<fArcProgress*>(w); progress && progress->isVisible())
            return progress;
    return nullptr;
}

// This is the same fixture under its own suite name; its tests are TEST_F, not parametrised.
class ExtractionWindowTest : public ExtractionProgressTest {};

TEST_F(ExtractionWindowTest, AShortExtractionShowsNoWindow)
{
    const QString archive = makeArchive(ArchiverKind::Zip);
    const qint32 kind = ArchiverKind::Zip;
    ArcRunWindows windows;
    EXPECT_TRUE(runExtraction(kind, QStringLiteral(" -x -i --j -o"), archive, path(QStringLiteral("out")),
        QStringLiteral("*.*"), &windows));
    // Three small members extract quickly enough that ArcRunWindows never creates a progress
    // window.
    EXPECT_EQ(windows.Progress(), nullptr);
    EXPECT_EQ(filesBelow(path(QStringLiteral("out"))).size(), 3);
}

// The run goes on a worker: the window keeps answering, shows the progress after a moment, and its
// Cancel stops the run.
TEST_F(ExtractionWindowTest, ALongExtractionShowsItsProgressAndCancelStopsIt)
{
    const QString archive = makeLongArchive();
    const qint32 kind = ArchiverKind::Tar;
    QString title, file;
    bool modal = false;
    QTimer user;
    // The timer plays the user on the main thread every 10 ms. Once a visible window shows a file
    // name, it records the title, file and modality, saves a screenshot and clicks Cancel. Because
    // title is set after the first pass, it never acts twice.
    QObject::connect(&user, &QTimer::timeout, [&] {
        fArcProgress* window = shownProgressWindow();
        // The archive is checked first; the user waits for a member to show.
        if (!window || !title.isEmpty() || window->findChild<QLabel*>(QStringLiteral("lblFile"))->text().isEmpty())
            return;
        title = window->windowTitle();
        file = window->findChild<QLabel*>(QStringLiteral("lblFile"))->text();
        modal = window->isModal();
        QDir().mkpath(buildDir() + QStringLiteral("/screenshots"));
        window->grab().save(buildDir() + QStringLiteral("/screenshots/extraction-progress.png"));
        window->findChild<QPushButton*>(QStringLiteral("cmdCancel"))->click();
    });
    user.start(10);
    ArcRunWindows windows;
    const QString out = path(QStringLiteral("out"));
    std::optional<common::Status> ended;
    // Run takes the work, the box title and a callback for the final status; the test waits on
    // ended rather than on Run returning.
    windows.Run([kind, archive, out](ArcRunUi& ui) {
        return mUnPack::RunExtraction(kind, QStringLiteral(" xvfo"), archive, out, QStringLiteral("*.*"), &ui);
    }, QStringLiteral("Extraction Message"), [&ended](const common::Status& status) { ended = status; });
    ASSERT_TRUE(waitUntil([&ended] { return ended.has_value(); }));
    // Cancelled by the user: a failed run, but no box about it.
    EXPECT_FALSE(*ended);
    EXPECT_TRUE(prompt().asked().isEmpty());
    ASSERT_FALSE(title.isEmpty()) << "the window showed while the run went on";
    EXPECT_TRUE(title.endsWith(QLatin1String(" % big.tgz"))) << qPrintable(title);
    EXPECT_FALSE(file.isEmpty());
    EXPECT_TRUE(modal);
    ASSERT_NE(windows.Progress(), nullptr);
    EXPECT_FALSE(windows.Progress()->isVisible());
    // Stopped early; what was written is whole.
    const QStringList written = filesBelow(path(QStringLiteral("out")));
    EXPECT_LT(written.size(), longArchiveFiles + 1);
    // 256 << 20 is 268,435,456 bytes. If a-big.bin was written, it must be whole, so no
    // half-written member is left.
    if (written.contains(QStringLiteral("a-big.bin"))) {
        EXPECT_EQ(QFileInfo(path(QStringLiteral("out/a-big.bin"))).size(), qint64(256) << 20);
    }
}

} // namespace
