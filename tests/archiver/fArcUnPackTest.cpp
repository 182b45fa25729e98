// The extraction dialog's controls, commands, target folder rules and failure reports, over real
// archives and real folders (read-only and full volumes mounted by the test).
#include "archiver/fArcUnPack.h"

#include "archiver/engine/ArchiverState.h"
#include "foldertree/BrivoFolderTreeView.h"
#include "tests/archiver/ExtractDialogFixture.h"
#include "tests/archiver/RarWriter.h"
#include "tests/folderbrowser/ModalSteps.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/TestEnvironment.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace duopane::test;
using platform::QuestionKind;

namespace {

// open, choose, control, pressOK, tree and dialog come from ExtractDialogFixture; each open
// replaces the dialog.
class UnPackDialogTest : public ExtractDialogFixture {
protected:
    // Each call rebuilds src and zips all of it from inside src, so member names are relative,
    // such as readme.txt.
    QString sampleZip()
    {
        makeSampleTree(QStringLiteral("src"));
        run(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("zip -q -r ../sample.zip .")}, path(QStringLiteral("src")));
        return path(QStringLiteral("sample.zip"));
    }
    // control looks the widget up by object name.
    bool enabled(const char* name) { return control<QWidget>(QLatin1String(name))->isEnabled(); }
    bool checked(const char* name) { return control<QAbstractButton>(QLatin1String(name))->isChecked(); }
    // The box shows the target folder whole; its tip too.
    QString folderShown()
    {
        // The tooltip must equal the text, so a long path cut off in the box can still be read.
        auto* box = control<QComboBox>(QStringLiteral("cmbFolder"));
        EXPECT_EQ(box->toolTip(), box->currentText());
        return box->currentText();
    }
    void expectExtractionMessage()
    {
        // The message text is left open here; only the title, the OK-with-warning style and a
        // non-empty text are checked.
        prompt().expect(QuestionKind::SystemMessageBox, {}, [](const platform::Question& q) {
            EXPECT_EQ(q.title, QStringLiteral("Extraction Message"));
            EXPECT_EQ(q.style, platform::MB_OK | platform::MB_ICONWARNING);
            EXPECT_FALSE(q.text.isEmpty());
            return platform::Answer {platform::IDOK, {}};
        });
    }
};

TEST_F(UnPackDialogTest, OpensWithTheArchiveNameTheTargetAndTheDefaults)
{
    const QString zip = sampleZip();
    open(zip, ArchiverKind::Zip, path(QStringLiteral("out")), QStringLiteral("readme.txt\r\n"));
    // open takes the archive, its kind, the target folder and the CRLF-separated selection; the
    // target comes back with a trailing slash.
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Extract files in 'sample.zip'"));
    EXPECT_EQ(folderShown(), path(QStringLiteral("out/")));
    EXPECT_EQ(dialog->GetFolder(), path(QStringLiteral("out/")));
    // With a selection given, "selected files" (optExtract_0) is chosen; both options start
    // checked.
    EXPECT_TRUE(checked("optExtract_0"));
    EXPECT_TRUE(checked("chkOpt_0"));
    EXPECT_TRUE(checked("chkOpt_1"));
    EXPECT_TRUE(enabled("chkOpt_0"));
    EXPECT_TRUE(enabled("cmdOK"));
    EXPECT_TRUE(enabled("cmdNewFolder"));
    EXPECT_EQ(control<QLineEdit>(QStringLiteral("txtExtension"))->text(), QStringLiteral("*.*"));
    // The pattern box takes input only while "&Files" is chosen.
    EXPECT_FALSE(enabled("txtExtension"));
    control<QRadioButton>(QStringLiteral("optExtract_2"))->click();
    EXPECT_TRUE(enabled("txtExtension"));
    control<QRadioButton>(QStringLiteral("optExtract_1"))->click();
    EXPECT_FALSE(enabled("txtExtension"));
    for (const char* name : {"cmbFolder", "BrivoFolderTreeView1", "cmdCancel"})
        EXPECT_TRUE(dialog->findChild<QWidget*>(QLatin1String(name))) << name;
}

// An empty selection chooses all files (optExtract_1) and disables optExtract_0; for Ace, chkOpt_0
// is disabled instead.
TEST_F(UnPackDialogTest, AnEmptySelectionLeavesAllFilesAndAceHasNoYesToAll)
{
    const QString zip = sampleZip();
    open(zip, ArchiverKind::Zip, path(QStringLiteral("out")), QString());
    EXPECT_TRUE(checked("optExtract_1"));
    EXPECT_FALSE(enabled("optExtract_0"));
    // The Ace file's content is never read; only its kind matters to the dialog.
    writeFile(QStringLiteral("sample.ace"), "not read here");
    open(path(QStringLiteral("sample.ace")), ArchiverKind::Ace, path(QStringLiteral("out")), QStringLiteral("a\r\n"));
    EXPECT_FALSE(enabled("chkOpt_0"));
    EXPECT_TRUE(enabled("optExtract_0"));
}

// extract is the radio index (0 selected, 1 all, 2 pattern); folders and yesToAll set the two
// options.
TEST_F(UnPackDialogTest, CommandsFollowTheKindAndTheOptions)
{
    const QString zip = sampleZip();
    const struct {
        qint32 kind;
        int extract;
        bool folders;
        bool yesToAll;
        const char* command;
    } cases[] = {
        {ArchiverKind::Zip, 0, true, true, " -x -i --j -o"},
        {ArchiverKind::Zip, 1, false, true, " -x -i -j -o"},
        {ArchiverKind::Zip, 1, true, false, " -x -i --j"},
        {ArchiverKind::Arj, 1, false, true, " e -i- -y+ -!@ -y+"},
        {ArchiverKind::Arj, 1, true, false, " x -i- -y+ -!@"},
        {ArchiverKind::Rar, 1, true, true, " -x -u  -y"},
        {ArchiverKind::Rar, 1, false, false, " -e -u "},
        {ArchiverKind::Lha, 1, false, false, " e -a1 -c1 -f1 -jp1 -+"},
        {ArchiverKind::Lha, 0, true, true, " x -a1 -c1 -f1 -jp1 -+ -m1"},
        {ArchiverKind::Cab, 1, false, true, " -x -v -j -o"},
        {ArchiverKind::Cab, 1, true, false, " -x -v"},
        {ArchiverKind::Tar, 0, true, true, " xvfoa"},
        {ArchiverKind::Tar, 2, false, false, " xvfo"},
        {ArchiverKind::Ace, 0, true, true, "-d"},
        {ArchiverKind::Ace, 1, false, true, ""},
    };
    // For Zip, folders give "--j" and no folders "-j", and yes-to-all appends "-o"; for Arj,
    // folders pick x over e, and yes-to-all adds a second "-y+"; every command but Ace's starts
    // with a space.
    for (const auto& c : cases) {
        open(zip, c.kind, path(QStringLiteral("out")), QStringLiteral("readme.txt\r\n"));
        choose(c.extract, c.folders, c.yesToAll);
        // The message names kind and choice, since the same archive is reopened for each row.
        EXPECT_EQ(dialog->Command(), QLatin1String(c.command)) << "kind " << c.kind << " choice " << c.extract;
    }
}

// The selection goes into a list file passed with @; all files gives "*.*" and a pattern gives
// itself.
TEST_F(UnPackDialogTest, FileListIsTheSelectionInAListFileAllOrThePattern)
{
    const QString zip = sampleZip();
    const QString selection = QStringLiteral("docs/*.*\r\n\"my file.txt\"\r\n");
    open(zip, ArchiverKind::Zip, path(QStringLiteral("out")), selection);
    const QString listed = dialog->FileListArgument();
    // The list file sits in the archiver's temp folder with a name starting "DPX".
    ASSERT_TRUE(listed.startsWith(u'@' + TheArchiverState().tempFolder + QStringLiteral("DPX"))) << qPrintable(listed);
    // The file holds the selection plus one more CRLF, read back from the fixture's temp folder.
    EXPECT_EQ(readFile(QStringLiteral("temp/") + QFileInfo(listed.mid(1)).fileName()), (selection + QStringLiteral("\r\n")).toUtf8());
    choose(1, true);
    EXPECT_EQ(dialog->FileListArgument(), QStringLiteral("*.*"));
    choose(2, true, true, QStringLiteral("*.txt"));
    EXPECT_EQ(dialog->FileListArgument(), QStringLiteral("*.txt"));
}

// Desktop's own node disables OK and New Folder while GetFolder keeps the last valid target, out/;
// a real folder enables them again.
TEST_F(UnPackDialogTest, OnlyAFolderWeMayWriteIntoIsATarget)
{
    const QString zip = sampleZip();
    open(zip, ArchiverKind::Zip, path(QStringLiteral("out")), QStringLiteral("readme.txt\r\n"));
    // The Desktop's own node names no folder of the file system.
    dialog->tree()->SetSelFolderByHier(QStringLiteral("Desktop\\"));
    EXPECT_FALSE(enabled("cmdOK"));
    EXPECT_FALSE(enabled("cmdNewFolder"));
    EXPECT_EQ(dialog->GetFolder(), path(QStringLiteral("out/")));
    dialog->SetFolder(path(QStringLiteral("src/docs")));
    EXPECT_TRUE(enabled("cmdOK"));
    EXPECT_EQ(folderShown(), path(QStringLiteral("src/docs/")));
    EXPECT_EQ(dialog->GetFolder(), path(QStringLiteral("src/docs/")));
    // An archive that went away cannot be extracted anywhere.
    QFile::rename(zip, path(QStringLiteral("moved.zip")));
    dialog->SetFolder(path(QStringLiteral("src")));
    EXPECT_FALSE(enabled("cmdOK"));
}

// The target can be typed; a folder unpacked to is offered again, the last one first.
TEST_F(UnPackDialogTest, ATypedTargetIsUsedAndOfferedNextTime)
{
    const QString zip = sampleZip();
    QDir().mkpath(path(QStringLiteral("typed here")));
    open(zip, ArchiverKind::Zip, path(QStringLiteral("out")), QString());
    auto* box = control<QComboBox>(QStringLiteral("cmbFolder"));
    box->lineEdit()->selectAll();
    // selectAll first, so the typed path replaces the old text instead of adding to it.
    QTest::keyClicks(box->lineEdit(), path(QStringLiteral("nowhere")));
    EXPECT_FALSE(enabled("cmdOK")) << "no such folder";
    box->lineEdit()->selectAll();
    QTest::keyClicks(box->lineEdit(), path(QStringLiteral("typed here")));
    EXPECT_TRUE(enabled("cmdOK"));
    pressOK();
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("typed here/readme.txt"))).isFile());
    EXPECT_FALSE(QFileInfo(path(QStringLiteral("out/readme.txt"))).exists());

    open(zip, ArchiverKind::Zip, path(QStringLiteral("out")), QString());
    box = control<QComboBox>(QStringLiteral("cmbFolder"));
    EXPECT_EQ(folderShown(), path(QStringLiteral("out/")));
    ASSERT_GE(box->count(), 1);
    EXPECT_EQ(box->itemText(0), path(QStringLiteral("typed here/")));
}

// The mount or the read-only step may need rights the run lacks; then the test is skipped with the
// reason.
TEST_F(UnPackDialogTest, AFolderOnAReadOnlyVolumeIsNoTarget)
{
    QString reason;
    if (!mountTmpfs(QStringLiteral("ro"), QStringLiteral("1m"), &reason) || !makeReadOnly(QStringLiteral("ro"), &reason))
        GTEST_SKIP() << qPrintable(reason);
    open(sampleZip(), ArchiverKind::Zip, path(QStringLiteral("ro")), QStringLiteral("readme.txt\r\n"));
    EXPECT_FALSE(enabled("cmdOK"));
    EXPECT_FALSE(enabled("cmdNewFolder"));
    // The box does not show the read-only folder as the target.
    EXPECT_NE(folderShown(), path(QStringLiteral("ro/")));
}

// Each failure is told in the "Extraction Message" box, and the dialog closes anyway.
TEST_F(UnPackDialogTest, FailuresAreToldInTheExtractionMessageBox)
{
    const QString zip = sampleZip();
    // 3 MiB of data cannot fit the 1m volume used below.
    writeFile(QStringLiteral("big/huge.bin"), QByteArray(3 * 1024 * 1024, 'h'));
    run(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("zip -q -r ../big.zip .")}, path(QStringLiteral("big")));
    // A file that starts like a ZIP but holds no archive.
    writeFile(QStringLiteral("damaged.zip"), "PK\x03\x04 this is no archive at all");
    QString reason;
    const bool mounts = mountTmpfs(QStringLiteral("small"), QStringLiteral("1m"), &reason)
        && mountTmpfs(QStringLiteral("later-ro"), QStringLiteral("1m"), &reason);
    const struct {
        const char* name;
        QString archive;
        const char* target;
        bool readOnlyAfterChoosing;
    } cases[] = {
        {"damaged archive", path(QStringLiteral("damaged.zip")), "out", false},
        {"full volume", path(QStringLiteral("big.zip")), "small", false},
        {"volume made read-only", zip, "later-ro", true},
    };
    for (const auto& c : cases) {
        // Without the mounts, only the "out" case runs; the others print why they are skipped.
        if (QLatin1String(c.target) != QLatin1String("out") && !mounts) {
            std::printf("skipped %s: %s\n", c.name, qPrintable(reason));
            continue;
        }
        open(c.archive, ArchiverKind::Zip, path(QLatin1String(c.target)), QString());
        // The volume turns read-only only after open, so the dialog has already accepted it as a
        // target.
        if (c.readOnlyAfterChoosing) {
            ASSERT_TRUE(makeReadOnly(QLatin1String(c.target), &reason)) << qPrintable(reason);
        }
        expectExtractionMessage();
        pressOK();
        EXPECT_TRUE(prompt().allAnswered()) << c.name;
        EXPECT_EQ(dialog->result(), QDialog::Accepted) << c.name;
    }
    // The failed copy leaves no partial huge.bin on the full volume.
    EXPECT_FALSE(exists(QStringLiteral("small/huge.bin")));
}

// Names in archives are not to be trusted: nothing lands outside the chosen folder.
TEST_F(UnPackDialogTest, HostileMembersStayInsideTheTarget)
{
    const QString outside = testRoot() + QStringLiteral("/absolute-escape.txt");
    writeFile(QStringLiteral("src/x/pwned.txt"), "pwned");
    writeFile(QStringLiteral("src/ok.txt"), "fine");
    const QString zipScript = QStringLiteral(
        "import sys, zipfile\n"
        "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
        "    z.writestr('../escaped.txt', 'pwned')\n"
        "    z.writestr('docs/../../escaped2.txt', 'pwned')\n"
        "    z.writestr(sys.argv[2], 'pwned')\n"
        "    z.writestr('ok.txt', 'fine')\n");
    // ZIP members use "../", "docs/../../" and the absolute path outside.
    run(QStringLiteral("python3"), {QStringLiteral("-c"), zipScript, path(QStringLiteral("evil.zip")), outside});
    // bsdtar -s renames x/pwned.txt as stored, and -P keeps the "../" and absolute names in the
    // tar.
    run(QStringLiteral("sh"), {QStringLiteral("-c"),
        QStringLiteral("bsdtar -cf ../evil.tar -P -s ',^x/pwned.txt,../escaped.txt,' x/pwned.txt && "
                       "bsdtar -rf ../evil.tar -P -s ',^x/pwned.txt,%1,' x/pwned.txt && bsdtar -rf ../evil.tar ok.txt")
            .arg(outside)},
        path(QStringLiteral("src")));
    // The RAR holds "up" pointing at "../..", then a member written through it, as the symlink
    // check below tests.
    writeFile(QStringLiteral("evil.rar"), RarWriter::archive({{"../escaped.txt", "pwned"}, {outside.toUtf8(), "pwned"},
        {"up", "../..", 0120777}, {"up/through-link.txt", "pwned"}, {"ok.txt", "fine"}}));
    const struct {
        const char* archive;
        qint32 kind;
    } cases[] = {{"evil.zip", ArchiverKind::Zip}, {"evil.tar", ArchiverKind::Tar}, {"evil.rar", ArchiverKind::Rar}};
    for (const auto& c : cases) {
        for (const int extract : {1, 2}) {
            // Targets sit two levels down, in/target, so a member climbing one or two levels lands
            // inside box, as in/escaped.txt, and is caught by filesBelow.
            const QString box = QStringLiteral("box-%1-%2").arg(QLatin1String(c.archive)).arg(extract);
            open(path(QLatin1String(c.archive)), c.kind, path(box + QStringLiteral("/in/target")), QString());
            // Both all files (1) and the "*.txt" pattern (2) must refuse the same members.
            choose(extract, true, true, QStringLiteral("*.txt"));
            // The driver refuses the hostile members and says so.
            prompt().expect(QuestionKind::SystemMessageBox, {}, [](const platform::Question& q) {
                EXPECT_EQ(q.title, QStringLiteral("Extraction Message"));
                return platform::Answer {platform::IDOK, {}};
            });
            pressOK();
            QStringList files = filesBelow(path(box));
            // through-link.txt is allowed only as a plain file, since "up" must not be a symlink.
            files.removeAll(QStringLiteral("in/target/up/through-link.txt"));
            EXPECT_EQ(files, QStringList {QStringLiteral("in/target/ok.txt")}) << c.archive << " " << extract;
            EXPECT_FALSE(QFileInfo(path(box + QStringLiteral("/in/target/up"))).isSymLink());
            EXPECT_FALSE(QFileInfo::exists(outside)) << c.archive;
        }
    }
    // Nothing may land at the test root either.
    EXPECT_FALSE(exists(QStringLiteral("escaped.txt")));
    EXPECT_FALSE(exists(QStringLiteral("escaped2.txt")));
}

TEST_F(UnPackDialogTest, NewFolderIsMadeInTheTargetAndBecomesIt)
{
    open(sampleZip(), ArchiverKind::Zip, path(QStringLiteral("out")), QStringLiteral("readme.txt\r\n"));
    // The first name, "a:b", is refused with a warning and the window stays open; the second,
    // "fresh", is created.
    prompt().expect(QuestionKind::Modal, QStringLiteral("New Folder"), whenShown([](QDialog& window) {
        retype(window, QStringLiteral("a:b"));
        window.findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
        retype(window, QStringLiteral("fresh"));
        window.findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
    }));
    // The archiver's own title on the new folder window's warning.
    prompt().expect(QuestionKind::SystemMessageBox, QStringLiteral("New folder 'a:b' is impossible."),
        [](const platform::Question& q) {
            // The warning uses its own title, not the dialog's.
            EXPECT_EQ(q.title, QStringLiteral("Arcvault"));
            return platform::Answer {platform::IDOK, {}};
        });
    control<QPushButton>(QStringLiteral("cmdNewFolder"))->click();
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("out/fresh"))).isDir());
    // The new folder becomes the tree's selection, with a trailing slash, and the target shown.
    EXPECT_EQ(dialog->tree()->SelFolder_Path, path(QStringLiteral("out/fresh/")));
    EXPECT_EQ(folderShown(), path(QStringLiteral("out/fresh/")));
    pressOK();
    // Extraction then goes into the new folder.
    EXPECT_EQ(filesBelow(path(QStringLiteral("out/fresh"))), QStringList {QStringLiteral("readme.txt")});
}

TEST_F(UnPackDialogTest, CancelExtractsNothing)
{
    open(sampleZip(), ArchiverKind::Zip, path(QStringLiteral("out")), QStringLiteral("readme.txt\r\n"));
    control<QPushButton>(QStringLiteral("cmdCancel"))->click();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    // The dialog is rejected and nothing is written.
    EXPECT_TRUE(filesBelow(path(QStringLiteral("out"))).isEmpty());
}

TEST_F(UnPackDialogTest, Screenshot)
{
    // Into a folder of the home folder, reached through the tree's Home node as a user would.
    QDir().mkpath(QDir::homePath() + QStringLiteral("/Downloads/sample"));
    QDir().mkpath(QDir::homePath() + QStringLiteral("/Documents"));
    QDir().mkpath(QDir::homePath() + QStringLiteral("/Music"));
    // Sets the archiver state directly and builds the dialog itself, so the target comes from the
    // tree, not from open.
    TheArchiverState().currentArchive = sampleZip();
    TheArchiverState().currentKind = ArchiverKind::Zip;
    dialog = std::make_unique<fArcUnPack>();
    // The hierarchy path is separated and ended by backslashes; it resolves to the home folder's
    // Downloads/sample.
    dialog->tree()->SetSelFolderByHier(QStringLiteral("Desktop\\Home\\Downloads\\sample\\"));
    dialog->SetFiles(QStringLiteral("docs/*.*\r\nreadme.txt\r\n"));
    dialog->show();
    EXPECT_EQ(dialog->GetFolder(), QDir::homePath() + QStringLiteral("/Downloads/sample/"));
    const QImage shot = dialog->grab().toImage();
    EXPECT_FALSE(shot.isNull());
    QDir().mkpath(buildDir() + QStringLiteral("/screenshots"));
    // The grab is written under the build folder's screenshots directory.
    EXPECT_TRUE(shot.save(buildDir() + QStringLiteral("/screenshots/archive-extract.png")));
}

} // namespace
