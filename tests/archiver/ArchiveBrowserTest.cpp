// The archive browser on real archives of every kind: its tree and list, columns, sorting,
// status texts, the address box, opening members, and the commands each kind allows.
#include "archiver/cArcMemberMimeData.h"
#include "archiver/engine/ArchiverState.h"
#include "archiver/fArcMain.h"
#include "archiver/fArcPack.h"
#include "archiver/fArcUnPack.h"
#include "common/mmFile.h"
#include "tests/archiver/BrowserFixture.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/TestEnvironment.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMimeData>
#include <QSplitter>
#include <QTest>
#include <QTimer>
#include <QTreeView>

using namespace duopane::test;
using platform::QuestionKind;

namespace {

// Three members at depths zero, one and two give the tree a root, docs and docs/img node. Each
// body is six bytes, so a.txt shows 6 in the Original column.
const QList<QPair<QByteArray, QByteArray>> sample {
    {"a.txt", "alpha\n"}, {"docs/b.txt", "bravo\n"}, {"docs/img/c.png", "charlie\n"}};

// Starts from the nine columns a ZIP shows and strikes those a kind lacks. For example, Tar keeps
// Name, Original (Bytes), File Type, Modified, Type and CRC, while Cab keeps Name, Original
// (Bytes), File Type, Modified and Attr. Only Zip labels the check column CRC32, so striking "CRC"
// for Cab never touches it.
QStringList expectedHeaders(const ArchiveKindCase& kind)
{
    using namespace ArchiverKind;
    QStringList headers {"Name", "Original (Bytes)", "Packed (Bytes)", "Ratio", "File Type", "Modified", "Attr", "Type",
        kind.kind == Zip ? "CRC32" : "CRC"};
    if (kind.kind == Tar || kind.kind == Ace)
        headers.removeAll(QStringLiteral("Attr"));
    if (kind.kind == Cab || kind.kind == Tar) {
        headers.removeAll(QStringLiteral("Packed (Bytes)"));
        headers.removeAll(QStringLiteral("Ratio"));
    }
    if (kind.kind == Cab) {
        headers.removeAll(QStringLiteral("Type"));
        headers.removeAll(QStringLiteral("CRC"));
    }
    return headers;
}

// Runs once per entry of archiveKinds(), each test getting one ArchiveKindCase through GetParam().
class BrowserKindTest : public BrowserFixture, public ::testing::WithParamInterface<ArchiveKindCase> {};

class BrowserTest : public BrowserFixture {};

} // namespace

// One archive per kind, holding the same three members, checked for layout, folder navigation,
// commands refused by read-only kinds, and opening a member.
TEST_P(BrowserKindTest, TreeListColumnsAndCommands)
{
    const ArchiveKindCase& kind = GetParam();
    const QString archive = makeArchive(kind, sample);
    fArcMain* window = open(archive);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(pack->IsBusy());
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), u' ' + QFileInfo(archive).fileName());
    // Tree keys use backslashes and end in one; the root key is a lone backslash.
    EXPECT_EQ(nodes(), (QStringList {"\\", "\\docs\\", "\\docs\\img\\"}));
    EXPECT_EQ(tree()->model()->index(0, 0).data().toString(), QFileInfo(archive).fileName());
    // The root lists only its direct children, folders first with a trailing slash, so
    // docs/img/c.png shows up as the docs/ row alone.
    EXPECT_EQ(rows(), (QStringList {"docs/", "a.txt"}));
    EXPECT_TRUE(status().startsWith(QStringLiteral("Archive has "))) << qPrintable(status());
    EXPECT_EQ(headers(), expectedHeaders(kind));
    // Row 1 is a.txt, whose six bytes "alpha\n" must read as 6 whatever column position Original
    // (Bytes) has for this kind.
    EXPECT_EQ(column(headers().indexOf(QStringLiteral("Original (Bytes)"))).value(1), QStringLiteral("6"));
    ASSERT_TRUE(window->ShowFolder(QStringLiteral("\\docs\\img\\")));
    EXPECT_EQ(rows(), QStringList {"c.png"});
    // The address box joins the archive's file name with the current backslash key.
    EXPECT_EQ(window->findChild<QComboBox*>(QStringLiteral("cmbURL"))->currentText(),
        QFileInfo(archive).fileName() + QStringLiteral("\\docs\\img\\"));

    // Adding, deleting and dropping are for ZIP and LHA archives alone.
    const bool editable = kind.kind == ArchiverKind::Zip || kind.kind == ArchiverKind::Lha;
    EXPECT_EQ(action("mnuEditAdd")->isEnabled(), editable);
    EXPECT_EQ(action("cmdAdd")->isEnabled(), editable);
    // Read-only kinds must refuse every path that changes the archive. Re-filling the folder
    // afterwards proves c.png is still listed.
    if (!editable) {
        select({QStringLiteral("c.png")});
        window->DeleteMembers();  // asks nothing: the scripted prompt fails any question
        // AcceptFiles and dropping report false for these kinds instead of adding the archive to
        // itself.
        EXPECT_FALSE(window->AcceptFiles({archive}));
        EXPECT_FALSE(dropFiles({archive}));
        fill(QStringLiteral("\\docs\\img\\"));
        EXPECT_EQ(rows(), QStringList {"c.png"});
    }

    // A member opens from its own private folder with the desktop's opener.
    const QString trace = installOpener();
    window->ShowFolder(QStringLiteral("\\docs\\"));
    // OpenItem takes a row index, so the row of b.txt is looked up in the current listing.
    window->OpenItem(int(rows().indexOf(QStringLiteral("b.txt"))));
    const QString opened = waitForTrace(trace);
    ASSERT_FALSE(opened.isEmpty());
    EXPECT_TRUE(opened.startsWith(temp())) << qPrintable(opened);
    EXPECT_TRUE(opened.endsWith(QStringLiteral("/docs/b.txt"))) << qPrintable(opened);
    // The member must not land directly under temp() but under a folder of its own below it.
    EXPECT_NE(opened, temp() + QStringLiteral("docs/b.txt"));
    QFile file(opened);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("bravo\n"));
    // Strips the member's relative path from the end. For example, T/q1/docs/b.txt leaves T/q1/ as
    // the private folder.
    const QString privateFolder = opened.left(opened.size() - QStringLiteral("docs/b.txt").size());
    // Neither group nor others may read that folder, and others may not write it.
    EXPECT_EQ(QFileInfo(privateFolder).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther), 0);

    // Closing the browser window must also release the archiver's busy state.
    window->close();
    EXPECT_FALSE(pack->IsBusy());
}

// Each case is named by its name field, so failures read
// Kinds/BrowserKindTest.TreeListColumnsAndCommands/<name>.
INSTANTIATE_TEST_SUITE_P(Kinds, BrowserKindTest, ::testing::ValuesIn(archiveKinds()),
    [](const auto& info) { return std::string(info.param.name); });

// Uses the first kind as x.zip and checks that a directory entry stored on its own adds to the
// count but not to the rows.
TEST_F(BrowserTest, StatusCountsAndFolderEntryStoredAlone)
{
    const ArchiveKindCase zip = archiveKinds().first();
    makeArchive(zip, sample);
    ASSERT_NE(open(path(QStringLiteral("x.zip"))), nullptr);
    // The three sample members give "Archive has 3 files", followed by a byte total.
    EXPECT_TRUE(status().startsWith(QStringLiteral("Archive has 3 files "))) << qPrintable(status());
    EXPECT_TRUE(status().contains(QStringLiteral(" Bytes "))) << qPrintable(status());
    // Opened, the keyboard is in the member list.
    EXPECT_EQ(fArcMain::Instance()->focusWidget(), list());
    // The window is closed so the next open re-reads the archive after zip has changed it.
    fArcMain::Instance()->close();

    // docs/ stored on its own makes the node and no row of its own under docs.
    ASSERT_EQ(run(QStringLiteral("zip"), {QStringLiteral("-q"), QStringLiteral("../x.zip"), QStringLiteral("docs/")},
        path(QStringLiteral("src-x.zip"))), 0);
    // zip, run in src-x.zip, has just added the bare docs/ entry to ../x.zip, so the count rises
    // to four.
    fArcMain* window = open(path(QStringLiteral("x.zip")));
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(status().startsWith(QStringLiteral("Archive has 4 files ")));
    EXPECT_EQ(nodes(), (QStringList {"\\", "\\docs\\", "\\docs\\img\\"}));
    // The explicit docs/ entry merges with the folder implied by docs/b.txt: rows and nodes are
    // the same as before.
    EXPECT_EQ(rows(), (QStringList {"docs/", "a.txt"}));
    window->ShowFolder(QStringLiteral("\\docs\\"));
    EXPECT_EQ(rows(), (QStringList {"img/", "b.txt"}));
}

// Header clicks sort by the clicked column; folders stay above files in both directions.
TEST_F(BrowserTest, SortsTextuallyWithFoldersFirstBothWays)
{
    makeArchive(archiveKinds().first(), {{"b.txt", "12345678901"}, {"A.txt", "1"}, {"c.txt", "22"},
                                            {"zeta/x", "x"}, {"alpha/y", "y"}});
    ASSERT_NE(open(path(QStringLiteral("x.zip"))), nullptr);
    // Default order: folders first, then files by name.
    EXPECT_EQ(rows(), (QStringList {"alpha/", "zeta/", "A.txt", "b.txt", "c.txt"}));
    QHeaderView* header = list()->header();
    // A click on the already-ascending name column keeps it ascending. The second click reverses
    // both the folder group and the file group.
    emit header->sectionClicked(0);
    EXPECT_EQ(rows(), (QStringList {"alpha/", "zeta/", "A.txt", "b.txt", "c.txt"}));
    emit header->sectionClicked(0);
    EXPECT_EQ(rows(), (QStringList {"zeta/", "alpha/", "c.txt", "b.txt", "A.txt"}));
    // Sizes are padded, so their text sorts as numbers would; the folders' empty sizes tie and
    // keep their order.
    emit header->sectionClicked(1);
    // Sizes are A.txt 1, c.txt 2 and b.txt 11. Padding makes 1 < 2 < 11, whereas bare text would
    // put "11" before "2".
    EXPECT_EQ(rows(), (QStringList {"zeta/", "alpha/", "A.txt", "c.txt", "b.txt"}));
    emit header->sectionClicked(1);
    // Descending by size reverses only the files; zeta/ and alpha/ keep their order from the
    // previous sort.
    EXPECT_EQ(rows(), (QStringList {"zeta/", "alpha/", "b.txt", "c.txt", "A.txt"}));
}

// Covers selection counts in the status bar, typed addresses, and going up by key, action and
// Enter.
TEST_F(BrowserTest, SelectionStatusAddressBoxAndGoingUp)
{
    makeArchive(archiveKinds().first(), sample);
    fArcMain* window = open(path(QStringLiteral("x.zip")));
    ASSERT_NE(window, nullptr);
    // With nothing selected Delete is off, and at the root Go Up is off.
    EXPECT_FALSE(action("mnuEditDelete")->isEnabled());
    EXPECT_FALSE(action("cmdGoUp")->isEnabled());
    // Selects both root rows, docs/ and a.txt, hence "2 Objects are selected."
    action("mnuEditSelect_0")->trigger();
    EXPECT_EQ(status(), QStringLiteral("2 Objects are selected."));
    EXPECT_TRUE(action("mnuEditDelete")->isEnabled());
    select({QStringLiteral("a.txt")});
    // With only a.txt (row 1) selected, mnuEditSelect_1 leaves row 0 (docs/) as the one selected
    // row, so it inverts the selection.
    action("mnuEditSelect_1")->trigger();
    EXPECT_EQ(status(), QStringLiteral("1 Objects are selected."));
    EXPECT_TRUE(list()->selectionModel()->isRowSelected(0, {}));

    auto* address = window->findChild<QComboBox*>(QStringLiteral("cmbURL"));
    address->setEditText(QStringLiteral("x.zip\\DOCS\\img\\"));
    QTest::keyClick(address->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(window->CurrentKey(), QStringLiteral("\\docs\\img\\"));
    EXPECT_TRUE(action("cmdGoUp")->isEnabled());
    // A folder the archive lacks leaves the window where it was.
    address->setEditText(QStringLiteral("x.zip\\nowhere\\"));
    QTest::keyClick(address->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(window->CurrentKey(), QStringLiteral("\\docs\\img\\"));
    EXPECT_EQ(rows(), QStringList {"c.png"});

    QTest::keyClick(list(), Qt::Key_Backspace);
    EXPECT_EQ(window->CurrentKey(), QStringLiteral("\\docs\\"));
    action("cmdGoUp")->trigger();
    EXPECT_EQ(window->CurrentKey(), QStringLiteral("\\"));
    EXPECT_FALSE(action("cmdGoUp")->isEnabled());
    // Enter on a folder row opens the folder.
    list()->setCurrentIndex(list()->model()->index(0, 0));
    QTest::keyClick(list(), Qt::Key_Return);
    EXPECT_EQ(window->CurrentKey(), QStringLiteral("\\docs\\"));
}

// A space in a folder and file name must reach the opener unsplit and unescaped.
TEST_F(BrowserTest, OpensAMemberWithASpaceInItsName)
{
    makeArchive(archiveKinds().first(), {{"my file.txt", "spaced\n"}, {"sub dir/my file.txt", "deeper\n"}});
    fArcMain* window = open(path(QStringLiteral("x.zip")));
    ASSERT_NE(window, nullptr);
    const QString trace = installOpener();
    window->ShowFolder(QStringLiteral("\\sub dir\\"));
    window->OpenItem(0);
    const QString opened = waitForTrace(trace);
    // The path keeps both spaces as-is, and the file holds the deeper member's body.
    EXPECT_TRUE(opened.endsWith(QStringLiteral("/sub dir/my file.txt"))) << qPrintable(opened);
    QFile file(opened);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("deeper\n"));
}

// Copy-out extracts the selection into temp() and writes a list file naming each member.
TEST_F(BrowserTest, SelectedMembersGoOutAsFilesAndAsAListFile)
{
    makeArchive(archiveKinds().first(), sample);
    fArcMain* window = open(path(QStringLiteral("x.zip")));
    ASSERT_NE(window, nullptr);
    select({QStringLiteral("a.txt"), QStringLiteral("docs")});
    QString listFile;
    const QStringList paths = copyOut(&listFile);
    ASSERT_TRUE(listFile.startsWith(temp())) << qPrintable(listFile);
    QFile list(listFile);
    ASSERT_TRUE(list.open(QIODevice::ReadOnly));
    EXPECT_EQ(list.readAll(), QByteArray("docs/*.*\r\na.txt\r\n\r\n"));
    ASSERT_EQ(paths.size(), 2);
    EXPECT_TRUE(paths[0].endsWith(QStringLiteral("/docs"))) << qPrintable(paths[0]);
    EXPECT_TRUE(paths[1].endsWith(QStringLiteral("/a.txt"))) << qPrintable(paths[1]);
    EXPECT_TRUE(paths[0].startsWith(temp()));
    // The extracted folder carries its whole subtree, including img/c.png.
    EXPECT_EQ(filesBelow(paths[0]), (QStringList {"b.txt", "img/c.png"}));
    // The clipboard offers the GNOME file-manager copy format, so file managers can paste the
    // extracted paths.
    EXPECT_TRUE(QApplication::clipboard()->mimeData()->hasFormat(QStringLiteral("x-special/gnome-copied-files")));
}

// Exit releases the archiver. Destroying the pack object destroys the open window too, which the
// QPointer sees as null.
TEST_F(BrowserTest, ClosingClearsBusyAndTheObjectClosesItsWindow)
{
    makeArchive(archiveKinds().first(), sample);
    ASSERT_NE(open(path(QStringLiteral("x.zip"))), nullptr);
    QPointer<fArcMain> window = fArcMain::Instance();
    action("mnuEditExit")->trigger();
    EXPECT_FALSE(pack->IsBusy());
    ASSERT_NE(open(path(QStringLiteral("x.zip"))), nullptr);
    window = fArcMain::Instance();
    // Resetting pack while the second window is open must take that window with it.
    pack.reset();
    EXPECT_TRUE(window.isNull());
}

// What the user sees: a report's archive with its folders, in details.
TEST_F(BrowserTest, Screenshot)
{
    // 400 numbered lines give texts of varied sizes when cut with left().
    QByteArray text;
    for (int i = 0; i < 400; ++i)
        text += "Quarterly figures, line " + QByteArray::number(i) + ": sales rose in every region.\n";
    makeArchive(archiveKinds().first(), {{"chapters/1 Introduction.txt", text.left(3000)},
                                            {"chapters/2 Results.txt", text}, {"figures/sales.png", QByteArray(9000, '\x7f')},
                                            {"figures/regions.svg", text.left(12000)}, {"report.odt", text + text},
                                            {"notes.md", text.left(900)}, {"README.txt", text.left(400)}});
    // Renamed so the window title and tree root show the report's name.
    QFile::rename(path(QStringLiteral("x.zip")), path(QStringLiteral("Quarterly report.zip")));
    fArcMain* window = open(path(QStringLiteral("Quarterly report.zip")));
    ASSERT_NE(window, nullptr);
    window->resize(900, 460);
    select({QStringLiteral("report.odt")});
    QApplication::processEvents();
    const QImage shot = window->grab().toImage();
    ASSERT_FALSE(shot.isNull());
    // Saved under the build folder, not the test's work folder, so the image outlives TearDown.
    QDir().mkpath(buildDir() + QStringLiteral("/screenshots"));
    EXPECT_TRUE(shot.save(buildDir() + QStringLiteral("/screenshots/archive-browser.png")));
}

// Drives the details list through real mouse and key events instead of calling the window's
// methods.
TEST_F(BrowserTest, MouseAndKeysDriveTheList)
{
    makeArchive(archiveKinds().first(), sample);
    fArcMain* window = open(path(QStringLiteral("x.zip")));
    ASSERT_NE(window, nullptr);
    QWidget* port = list()->viewport();
    // Centre of the row's first cell in viewport coordinates, where QTest mouse events must land.
    auto centre = [this](int row) { return list()->visualRect(list()->model()->index(row, 0)).center(); };
    // Row 1 is a.txt; Ctrl+click then adds row 0.
    QTest::mouseClick(port, Qt::LeftButton, {}, centre(1));
    EXPECT_EQ(status(), QStringLiteral("1 Objects are selected."));
    EXPECT_TRUE(list()->selectionModel()->isRowSelected(1, {}));
    QTest::mouseClick(port, Qt::LeftButton, Qt::ControlModifier, centre(0));
    EXPECT_EQ(status(), QStringLiteral("2 Objects are selected."));
    // The right button opens the menu over the item.
    auto* menu = window->findChild<QMenu*>(QStringLiteral("mnuEdit"));
    // A right-button press, not a release, opens the mnuEdit menu.
    QTest::mousePress(port, Qt::RightButton, {}, centre(0));
    EXPECT_TRUE(menu->isVisible());
    menu->close();
    // Del in the list asks; the address box keeps its own Del.
    window->activateWindow();
    // Key events reach the focus widget only once the window is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    auto* address = window->findChild<QComboBox*>(QStringLiteral("cmbURL"));
    address->setFocus();
    // Delete in the address box stays with the line edit. Any question asked here would fail,
    // since none is expected yet.
    QTest::keyClick(address->lineEdit(), Qt::Key_Delete);
    // Exactly one message box starting "Delete the following" is expected, answered with 1.
    prompt().expect(QuestionKind::MessageBox, QStringLiteral("Delete the following"), 1);
    list()->setFocus();
    QTest::keyClick(list(), Qt::Key_Delete);
    EXPECT_TRUE(prompt().allAnswered());
    // A double click on a folder opens it, on empty space goes up.
    QTest::mouseDClick(port, Qt::LeftButton, {}, centre(0));
    EXPECT_EQ(window->CurrentKey(), QStringLiteral("\\docs\\"));
    // A point near the bottom-left corner holds no row, and a double click there goes up to the
    // root.
    QTest::mouseDClick(port, Qt::LeftButton, {}, QPoint(5, port->height() - 5));
    EXPECT_EQ(window->CurrentKey(), QStringLiteral("\\"));
}

// Each command's modal dialog is intercepted by the scripted prompt, which inspects the dialog and
// answers 0.
TEST_F(BrowserTest, ExtractAndAddOpenTheirDialogs)
{
    makeArchive(archiveKinds().first(), sample);
    fArcMain* window = open(path(QStringLiteral("x.zip")));
    ASSERT_NE(window, nullptr);
    select({QStringLiteral("docs")});
    QString files;
    prompt().expect(QuestionKind::Modal, QStringLiteral("Extract"), [&files](const platform::Question& question) {
        files = mmFile::ReadTextFile(qobject_cast<fArcUnPack*>(question.window)->FileListArgument().mid(1));
        return platform::Answer {0, {}};
    });
    action("mnuEditExtract")->trigger();
    EXPECT_TRUE(files.startsWith(QStringLiteral("docs/*.*\r\n"))) << qPrintable(files);
    bool addOnly = false;
    prompt().expect(QuestionKind::Modal, QStringLiteral("Compress"), [&addOnly](const platform::Question& question) {
        addOnly = qobject_cast<fArcPack*>(question.window)->AddOnly();
        return platform::Answer {0, {}};
    });
    // Add from inside an archive opens the Compress dialog in add-only mode.
    action("cmdAdd")->trigger();
    EXPECT_TRUE(addOnly);
    EXPECT_TRUE(prompt().allAnswered());
}

// The tree pane's share of the splitter width is clamped to between 10% and 90%.
TEST_F(BrowserTest, SplitterShareStaysBetweenTenAndNinetyAndTheTreeHides)
{
    makeArchive(archiveKinds().first(), sample);
    fArcMain* window = open(path(QStringLiteral("x.zip")));
    ASSERT_NE(window, nullptr);
    window->resize(600, 500);
    QApplication::processEvents();
    auto* splitter = window->findChild<QSplitter*>(QStringLiteral("InVisLine"));
    // Tree pane width as a percent of both panes together.
    auto share = [splitter] { return 100.0 * splitter->sizes()[0] / (splitter->sizes()[0] + splitter->sizes()[1]); };
    EXPECT_NEAR(share(), 50, 1);
    const int total = splitter->sizes()[0] + splitter->sizes()[1];
    for (const auto& [asked, kept] : {std::pair {2, 10}, std::pair {98, 90}, std::pair {30, 30}}) {
        // Asks for 2%, 98% and 30% in turn; the first two come back clamped to 10% and 90%, the
        // last is kept.
        splitter->setSizes({total * asked / 100, total - total * asked / 100});
        // Emitted by hand so the window's move handler runs and applies the clamp.
        emit splitter->splitterMoved(total * asked / 100, 1);
        EXPECT_NEAR(share(), kept, 1) << asked;
    }
    // cmdTree is a toggle: off hides only the tree, on brings it back.
    action("cmdTree")->trigger();
    EXPECT_FALSE(tree()->isVisible());
    EXPECT_TRUE(list()->isVisible());
    action("cmdTree")->trigger();
    EXPECT_TRUE(tree()->isVisible());
}

// Each object name the window's code looks up must exist.
TEST_F(BrowserTest, EveryNamedControlIsThere)
{
    makeArchive(archiveKinds().first(), sample);
    fArcMain* window = open(path(QStringLiteral("x.zip")));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), QStringLiteral(" x.zip"));
    for (const char* name : {"tBar1", "cmbURL", "LV1", "InVisLine", "TV1", "tBar2", "sBar1", "BrivoShellNotify1", "mnuEdit",
             "mnuView", "tmrOLE", "mnuEditAdd", "mnuEditExtract", "mnuEditDelete", "mnuViewStyle_0", "mnuViewStyle_3",
             "mnuEditSelect_0", "mnuEditSelect_1", "mnuEditExit"})
        EXPECT_NE(window->findChild<QObject*>(QString::fromLatin1(name)), nullptr) << name;
    EXPECT_EQ(action("cmdAdd")->toolTip(), QStringLiteral("Add Files"));
    EXPECT_EQ(action("cmdExtract")->toolTip(), QStringLiteral("Extract Files"));
    EXPECT_EQ(action("cmdGoUp")->toolTip(), QStringLiteral("Go Upward"));
    EXPECT_TRUE(action("cmdTree")->isChecked());
    auto* timer = window->findChild<QTimer*>(QStringLiteral("tmrOLE"));
    EXPECT_TRUE(timer->isSingleShot());
    // tmrOLE is idle on open and, when started, fires once after 200 ms.
    EXPECT_EQ(timer->interval(), 200);
    EXPECT_FALSE(timer->isActive());
    // Ctrl+D adds, and Delete uses the platform's standard delete key.
    EXPECT_EQ(action("mnuEditAdd")->shortcut(), QKeySequence(QStringLiteral("Ctrl+D")));
    EXPECT_EQ(action("mnuEditDelete")->shortcut(), QKeySequence(QKeySequence::Delete));
}

// Styles 0 to 2 show the LV1Icons view and style 3 the details list. Both views share rows and
// selection, so a.txt (row 1) stays selected across the switch.
TEST_F(BrowserTest, ViewStylesShareRowsAndSelection)
{
    makeArchive(archiveKinds().first(), sample);
    fArcMain* window = open(path(QStringLiteral("x.zip")));
    ASSERT_NE(window, nullptr);
    select({QStringLiteral("a.txt")});
    auto* icons = window->findChild<QListView*>(QStringLiteral("LV1Icons"));
    auto* menu = window->findChild<QMenu*>(QStringLiteral("mnuView"));
    for (int style : {0, 1, 2, 3}) {
        action(("mnuViewStyle_" + std::to_string(style)).c_str())->trigger();
        QAbstractItemView* shown = style == 3 ? static_cast<QAbstractItemView*>(list()) : icons;
        EXPECT_TRUE(shown->isVisible()) << style;
        EXPECT_EQ(shown->model()->rowCount(), 2);
        EXPECT_TRUE(shown->selectionModel()->isSelected(shown->model()->index(1, 0))) << style;
        // aboutToShow refreshes the check marks so that exactly the current style is checked.
        emit menu->aboutToShow();
        for (int other : {0, 1, 2, 3})
            EXPECT_EQ(action(("mnuViewStyle_" + std::to_string(other)).c_str())->isChecked(), other == style) << style;
    }
    // The loop ends on style 2, which puts the icon view in list mode.
    EXPECT_EQ(icons->viewMode(), QListView::ListMode);
    // Selecting with the keys in an icon view selects the first column only: Delete still sees it.
    action("mnuViewStyle_0")->trigger();
    icons->setFocus();
    icons->selectionModel()->clearSelection();
    icons->selectionModel()->setCurrentIndex(icons->model()->index(0, 0), QItemSelectionModel::ClearAndSelect);
    EXPECT_TRUE(action("mnuEditDelete")->isEnabled());
    prompt().expect(QuestionKind::MessageBox, QStringLiteral("docs/*.*"), 1);
    window->DeleteMembers();
    EXPECT_TRUE(prompt().allAnswered());
}
