// The folder browser panel driven as a user would: typed addresses, keys and clicks in the folder
// view, the status line, item operations on a real temporary tree.
#include "folderbrowser/BrivoFolderBrowser.h"

#include "foldertree/BrivoFolderTreeView.h"
#include "platform/browser/BrowserControl.h"
#include "platform/browser/ShellFolderView.h"
#include "platform/shell/ShellNamespace.h"
#include "platform/shell/Trash.h"
#include "tests/folderbrowser/PanelTyping.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestEnvironment.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include <sys/syscall.h>
#include <unistd.h>

using namespace duopane::test;
using platform::QuestionKind;

namespace {

class BrivoFolderBrowserTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qputenv("DUOPANE_NO_WEB_ENGINE", "1");
        ASSERT_TRUE(dir.isValid());
        base = dir.path() + u'/';
        QDir().mkpath(base + "docs/deep");
        QDir().mkpath(base + "music");
        ASSERT_TRUE(writeFile(base + "a.txt", QByteArray(3000, 'a')));
        ASSERT_TRUE(writeFile(base + "b.txt", "bee"));
        ASSERT_TRUE(writeFile(base + "pack.zip", "PK\x05\x06" + QByteArray(18, '\0')));
        ASSERT_TRUE(writeFile(base + "site.url", "[InternetShortcut]\r\nURL=http://example.org/x\r\n"));
        ASSERT_TRUE(writeFile(base + "page.htm", "<html><head><title>Local page</title></head><body>hi</body></html>"));
        panel.resize(640, 480);
        panel.show();
        panel.Activate();
    }
    void TearDown() override { EXPECT_TRUE(prompt().allAnswered()); }

    // Navigates like a typed address and waits until the panel shows that folder.
    bool open(const QString& folder)
    {
        panel.NavigateTV(folder);
        return shows(folder);
    }
    bool shows(const QString& folder)
    {
        const QString want = folder.endsWith(u'/') ? folder : folder + u'/';
        const bool ok = QTest::qWaitFor([&] {
            return panel.SelFolder_URL() == want && panel.browser()->showsFolder() && !view().model().isLoading()
                && view().model().folderPath() == want;
        }, 10000);
        if (!ok)
            ADD_FAILURE() << "wanted " << want.toStdString() << ", the panel is at " << panel.SelFolder_URL().toStdString()
                          << ", the view lists " << view().model().folderPath().toStdString()
                          << (view().model().isLoading() ? " (loading)" : "") << ", the tree is at "
                          << panel.tree()->SelFolder_Path.toStdString() << ", status " << panel.StatusText().toStdString();
        return ok;
    }
    void type(const QString& text) { typeAddress(panel, text); }
    platform::ShellFolderView& view() { return *panel.folderView(); }
    QAbstractItemView* items() { return view().itemView(); }
    int row(const QString& name) { return view().model().rowOfName(name); }
    void select(const QStringList& names)
    {
        view().detailsView()->selectionModel()->clearSelection();
        for (const QString& name : names)
            view().setSelected(row(name), true);
    }
    QPoint centreOf(const QString& name)
    {
        return items()->visualRect(view().model().index(row(name), 0)).center();
    }
    bool statusIs(const QString& text)
    {
        const bool ok = QTest::qWaitFor([&] { return panel.StatusText() == text; }, 5000);
        if (!ok)
            ADD_FAILURE() << "the status line reads " << panel.StatusText().toStdString();
        return ok;
    }

    TempFolder dir{QStringLiteral("/var/tmp/duopane-panel-XXXXXX")};
    QString base;
    BrivoFolderBrowser panel;
};

TEST_F(BrivoFolderBrowserTest, TypedAddressesGoWhereTheirKindSays)
{
    ASSERT_TRUE(open(base));
    QSignalSpy archives(&panel, &BrivoFolderBrowser::OpenArchive);
    QSignalSpy shortcuts(&panel, &BrivoFolderBrowser::OpenURL);
    QSignalSpy ftp(&panel, &BrivoFolderBrowser::OpenFTP);

    type(base + "pack.zip");
    ASSERT_EQ(archives.count(), 1);
    EXPECT_EQ(archives.at(0).at(0).toString(), base + "pack.zip");

    type(base + "site.url");
    ASSERT_EQ(shortcuts.count(), 1);
    EXPECT_EQ(shortcuts.at(0).at(0).toString(), QStringLiteral("http://example.org/x"));

    type(QStringLiteral("ftp.example.org"));
    ASSERT_EQ(ftp.count(), 1);
    EXPECT_EQ(ftp.at(0).at(0).toString(), QStringLiteral("ftp.example.org"));
    // The panel stayed where it was, and so did its address box.
    EXPECT_EQ(panel.SelFolder_URL(), base);
    EXPECT_EQ(panel.addressBox()->currentText(), base);

    type(base + "docs");
    ASSERT_TRUE(shows(base + "docs/"));
    EXPECT_EQ(panel.tree()->SelFolder_Path, base + "docs/");

    type(QStringLiteral("/no/such/folder"));
    EXPECT_TRUE(statusIs(QStringLiteral("'/NO/SUCH/FOLDER' IS CURRENTLY UNAVAILABLE !!!")));
    EXPECT_EQ(panel.SelFolder_URL(), base + "docs/");
    EXPECT_EQ(panel.addressBox()->currentText(), base + "docs/");

    EXPECT_TRUE(panel.NavigateTV(QStringLiteral("about:blank")).isNull());
    EXPECT_TRUE(panel.NavigateTV(QString()).isNull());
    EXPECT_EQ(archives.count() + shortcuts.count() + ftp.count(), 3);
}

TEST_F(BrivoFolderBrowserTest, APasswordInATypedAddressGoesOnButIsNeitherShownNorKept)
{
    ASSERT_TRUE(open(base));
    const QStringList addresses = {"ftp://user:secret@127.0.0.1:2121/pub/", "sftp://me:secret@localhost:2222/home/me/"};
    for (const QString& address : addresses) {
        SCOPED_TRACE(address.toStdString());
        // What the box shows while the FTP window's dialogs are up.
        QString shownMeanwhile;
        QString handedOn;
        const QMetaObject::Connection seen = QObject::connect(&panel, &BrivoFolderBrowser::OpenFTP, [&](const QString& url) {
            handedOn = url;
            shownMeanwhile = panel.addressBox()->currentText();
        });
        type(address);
        QObject::disconnect(seen);
        EXPECT_EQ(handedOn, address) << "the connection gets the password";
        EXPECT_FALSE(shownMeanwhile.contains("secret")) << shownMeanwhile.toStdString();
        EXPECT_EQ(panel.addressBox()->currentText(), base);
        for (int i = 0; i < panel.addressBox()->count(); ++i)
            EXPECT_FALSE(panel.addressBox()->itemText(i).contains("secret")) << panel.addressBox()->itemText(i).toStdString();
    }
}

TEST_F(BrivoFolderBrowserTest, WebAddressesThatCannotBeReachedSayTheyAreUnavailable)
{
    ASSERT_TRUE(open(base));
    type(QStringLiteral("www.example.org"));
    EXPECT_TRUE(statusIs(QStringLiteral("'HTTP://WWW.EXAMPLE.ORG' IS CURRENTLY UNAVAILABLE !!!")));
    EXPECT_EQ(panel.SelFolder_URL(), base);
}

TEST_F(BrivoFolderBrowserTest, AWordOfNoKnownKindAsksWhichKindItIs)
{
    ASSERT_TRUE(open(base));
    QSignalSpy ftp(&panel, &BrivoFolderBrowser::OpenFTP);
    prompt().expect(QuestionKind::MessageBox, "Select URL Type of 'intranet'", 2);
    type(QStringLiteral("intranet"));
    EXPECT_EQ(ftp.count(), 0);
    EXPECT_EQ(panel.SelFolder_URL(), base);
    EXPECT_EQ(panel.addressBox()->currentText(), base);

    prompt().expect(QuestionKind::MessageBox, "Select URL Type of 'intranet'", 1);
    type(QStringLiteral("intranet"));
    ASSERT_EQ(ftp.count(), 1);
    EXPECT_EQ(ftp.at(0).at(0).toString(), QStringLiteral("intranet"));
    ASSERT_EQ(prompt().asked().size(), 2);
    EXPECT_EQ(prompt().asked().at(0).buttons.mid(0, 3), QStringList({"&HTTP URL", "&FTP URL", "&Cancel"}));
}

TEST_F(BrivoFolderBrowserTest, CompletionsReportTheLocationAndKeepTheAddressList)
{
    // The Desktop, where the tree starts, is reached from the event loop after Activate.
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel.SelFolder_LocName() == QStringLiteral("Desktop"); }, 10000));
    QSignalSpy notify(&panel, &BrivoFolderBrowser::NotifyURL);
    QSignalSpy property(&panel, &BrivoFolderBrowser::PanelProperty);
    ASSERT_TRUE(open(base + "music"));
    ASSERT_TRUE(open(base + "docs"));
    ASSERT_GE(notify.count(), 2);
    const QList<QVariant> last = notify.last();
    EXPECT_EQ(last.at(0).toString(), base + "docs/");
    EXPECT_EQ(last.at(1).toString(), QStringLiteral("docs"));
    EXPECT_FALSE(last.at(3).value<platform::ItemIdList>().isNull());
    EXPECT_EQ(panel.SelFolder_Pidl(), panel.tree()->SelFolder_Pidl);
    ASSERT_FALSE(property.isEmpty());
    EXPECT_EQ(property.last().at(0).toString(), QStringLiteral("docs"));
    EXPECT_TRUE(property.last().at(1).toBool());    // back: to music
    EXPECT_FALSE(property.last().at(2).toBool());
    EXPECT_TRUE(property.last().at(3).toBool());    // up
    // The address list: each place once, in alphabetical order.
    ASSERT_TRUE(open(base + "music"));
    QStringList entries;
    for (int i = 0; i < panel.addressBox()->count(); ++i)
        entries.append(panel.addressBox()->itemText(i));
    // The Desktop, where the tree starts, is a place too.
    EXPECT_EQ(entries, QStringList({base + "docs/", base + "music/", "Desktop"}));
}

TEST_F(BrivoFolderBrowserTest, KeysAndClicksInTheFolderViewOpenAndGoUp)
{
    ASSERT_TRUE(open(base));
    select({QStringLiteral("docs")});
    items()->setFocus();
    QTest::keyClick(items(), Qt::Key_Return);
    ASSERT_TRUE(shows(base + "docs/"));

    items()->setFocus();
    QTest::keyClick(items(), Qt::Key_Backspace);
    ASSERT_TRUE(shows(base));

    // A double click on an item opens it; on empty space it goes up.
    panel.SwitchView(1);
    QTest::mouseDClick(items()->viewport(), Qt::LeftButton, {}, centreOf(QStringLiteral("music")));
    ASSERT_TRUE(shows(base + "music/"));
    QTest::mouseDClick(items()->viewport(), Qt::LeftButton, {}, QPoint(20, items()->viewport()->height() - 5));
    ASSERT_TRUE(shows(base));

    // With single-click opening a click is enough, unless Ctrl is held.
    panel.SetOpenOneClick(1);
    QTest::mouseClick(items()->viewport(), Qt::LeftButton, Qt::ControlModifier, centreOf(QStringLiteral("docs")));
    EXPECT_TRUE(view().isSelected(row(QStringLiteral("docs"))));
    EXPECT_EQ(panel.SelFolder_URL(), base);
    QTest::mouseClick(items()->viewport(), Qt::LeftButton, {}, centreOf(QStringLiteral("docs")));
    ASSERT_TRUE(shows(base + "docs/"));
    QTest::mouseClick(items()->viewport(), Qt::LeftButton, {}, QPoint(20, items()->viewport()->height() - 5));
    ASSERT_TRUE(shows(base));
}

TEST_F(BrivoFolderBrowserTest, BackAndForwardFollowTheHistory)
{
    ASSERT_TRUE(open(base));
    ASSERT_TRUE(open(base + "docs"));
    ASSERT_TRUE(open(base + "docs/deep"));
    panel.GoBack();
    ASSERT_TRUE(shows(base + "docs/"));
    panel.GoBack();
    ASSERT_TRUE(shows(base));
    panel.GoForward();
    ASSERT_TRUE(shows(base + "docs/"));
    panel.GoForward();
    ASSERT_TRUE(shows(base + "docs/deep/"));
    EXPECT_FALSE(panel.browser()->canGoForward());
    panel.GoUp();
    ASSERT_TRUE(shows(base + "docs/"));
}

TEST_F(BrivoFolderBrowserTest, ANavigationStartedBeforeTheLastCompletedWins)
{
    // The first folder's completion is still due when the second navigation starts.
    panel.NavigateTV(base + "music");
    panel.NavigateTV(base + "docs");
    ASSERT_TRUE(shows(base + "docs/"));
    QTest::qWait(300);
    EXPECT_EQ(panel.SelFolder_URL(), base + "docs/");
    EXPECT_EQ(panel.tree()->SelFolder_Path, base + "docs/");
}

TEST_F(BrivoFolderBrowserTest, StatusLineTellsTheSelection)
{
    ASSERT_TRUE(open(base));
    EXPECT_TRUE(statusIs(QStringLiteral("0/7 OBJECTS SELECTED (4 KB)")));
    QSignalSpy selection(&panel, &BrivoFolderBrowser::NotifySelection);
    select({QStringLiteral("a.txt")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel.StatusText().startsWith(u"SIZE=3 KB, TYPE="); }, 5000))
        << panel.StatusText().toStdString();
    EXPECT_TRUE(panel.StatusText().contains(u", MODIFIED="));
    EXPECT_EQ(selection.last().at(0).toInt(), 1);
    EXPECT_EQ(selection.last().at(1).toString(), QStringLiteral("a.txt"));
    select({QStringLiteral("a.txt"), QStringLiteral("b.txt")});
    EXPECT_TRUE(statusIs(QStringLiteral("2/7 OBJECTS SELECTED (3 KB)")));

    QString file = QStringLiteral("unchanged");
    EXPECT_EQ(panel.GetSelectedCount(file), 2);
    EXPECT_EQ(file, QStringLiteral("unchanged"));
    QString list;
    EXPECT_EQ(panel.GetSelectedFileList(list), 2);
    EXPECT_EQ(list, QStringLiteral("a.txt\r\nb.txt\r\n"));
    select({});
    panel.SetSelectedFiles(QStringLiteral("music\r\nnot-here\r\n"));
    panel.SetSelectedFiles(QString());
    EXPECT_EQ(panel.GetSelectedCount(file), 1);
    EXPECT_EQ(file, QStringLiteral("music"));
    panel.InvertSelection();
    EXPECT_EQ(panel.GetSelectedCount(file), 6);
}

TEST_F(BrivoFolderBrowserTest, AFileCopiedIntoTheFolderCountsInItsSize)
{
    ASSERT_TRUE(open(base));
    EXPECT_TRUE(statusIs(QStringLiteral("0/7 OBJECTS SELECTED (4 KB)")));
    ASSERT_TRUE(writeFile(base + "copied.dat", QByteArray(10 * 1024, 'c')));
    EXPECT_TRUE(statusIs(QStringLiteral("0/8 OBJECTS SELECTED (14 KB)"))) << panel.StatusText().toStdString();
}

TEST_F(BrivoFolderBrowserTest, EveryViewStyleShowsNamesWhole)
{
    // All items share the size of one measured item; the row measured last is a short name here.
    const QString longName = QStringLiteral("a-name-far-longer-than-any-other-in-this-folder.txt");
    const QString medium = QStringLiteral("reports.html");
    for (const QString& name : {longName, medium, QStringLiteral("zz")})
        ASSERT_TRUE(writeFile(base + name, "x"));
    ASSERT_TRUE(open(base));
    QListView* icons = view().iconView();
    const auto fits = [&](const QString& name) {
        return icons->visualRect(view().model().index(row(name), 0)).width() > icons->fontMetrics().horizontalAdvance(name);
    };
    // list styles: on one line, whole; icon styles: a name narrower than the cell is not cut
    const struct {
        int style;
        QString name;
    } cases[] = {{2, longName}, {3, longName}, {0, medium}, {4, medium}};
    for (const auto& c : cases) {
        panel.SwitchView(c.style);
        EXPECT_TRUE(QTest::qWaitFor([&] { return fits(c.name); }, 5000))
            << "style " << c.style << ": " << icons->visualRect(view().model().index(row(c.name), 0)).width() << " px for "
            << c.name.toStdString();
    }
}

TEST_F(BrivoFolderBrowserTest, AFileMadeByAnotherProgramAppearsByItself)
{
    ASSERT_TRUE(open(base));
    ASSERT_TRUE(writeFile(base + "from-elsewhere.txt", "x"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return row(QStringLiteral("from-elsewhere.txt")) >= 0; }, 10000));
    QFile::remove(base + "b.txt");
    EXPECT_TRUE(QTest::qWaitFor([&] { return row(QStringLiteral("b.txt")) < 0; }, 10000));
    EXPECT_TRUE(statusIs(QStringLiteral("0/7 OBJECTS SELECTED (4 KB)")));
}

TEST_F(BrivoFolderBrowserTest, ThousandsOfChangesAtOnceLeaveTheRowsRightAndInOrder)
{
    QStringList many;
    for (int i = 0; i < 4000; ++i)
        many.append(QStringLiteral("n%1.dat").arg(i, 5, 10, QChar(u'0')));
    for (const QString& name : many)
        ASSERT_TRUE(writeFile(base + name, "x"));
    ASSERT_TRUE(open(base));
    const int before = view().model().rowCount();
    QSignalSpy removals(&view().model(), &QAbstractItemModel::rowsRemoved);

    // the first half goes with every hundredth of the rest, forty new ones come, one is renamed
    QStringList kept, gone;
    for (int i = 0; i < many.size(); ++i)
        (i < 2000 || i % 100 == 0 ? gone : kept).append(many.at(i));
    for (const QString& name : gone)
        ASSERT_TRUE(QFile::remove(base + name));
    QStringList added;
    for (int i = 0; i < 40; ++i) {
        added.append(QStringLiteral("m%1.new").arg(i, 2, 10, QChar(u'0')));
        ASSERT_TRUE(writeFile(base + added.last(), "y"));
    }
    ASSERT_TRUE(QFile::rename(base + "b.txt", base + "renamed.txt"));

    const int expected = before - int(gone.size()) + int(added.size());
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return view().model().rowCount() == expected && row(QStringLiteral("renamed.txt")) >= 0 && row(QStringLiteral("b.txt")) < 0;
    }, 20000)) << view().model().rowCount() << " rows, want " << expected;
    for (const QString& name : gone)
        ASSERT_LT(row(name), 0) << name.toStdString();
    for (const QString& name : kept + added)
        ASSERT_GE(row(name), 0) << name.toStdString();
    QStringList files;
    for (int r = 0; r < view().model().rowCount(); ++r) {
        if (!view().model().isFolder(r))
            files.append(view().model().name(r));
    }
    QStringList sorted = files;
    std::sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    EXPECT_EQ(files, sorted);
    // neighbours removed together, not one notice of the model (and re-indexing) per file
    EXPECT_LT(removals.size(), 100);
}

TEST_F(BrivoFolderBrowserTest, AFolderRemovedWhileShownGivesWayToItsParent)
{
    ASSERT_TRUE(open(base + "docs/deep"));
    ASSERT_TRUE(QDir(base + "docs").removeRecursively());
    ASSERT_TRUE(shows(base));
    EXPECT_EQ(panel.tree()->SelFolder_Path, base);
}

TEST_F(BrivoFolderBrowserTest, NamesThatAreNotUtf8AreListedAndCopiedWithTheirBytes)
{
    const QByteArray name = QByteArray("caf\xe9-\xff.txt");
    const QByteArray path = QFile::encodeName(base) + name;
    {
        // Written with the raw bytes: the name is Latin-1, not UTF-8.
        FILE* raw = std::fopen(path.constData(), "wb");
        ASSERT_TRUE(raw);
        std::fputs("bytes", raw);
        std::fclose(raw);
    }
    ASSERT_TRUE(open(base));
    int found = -1;
    for (int row = 0; row < view().model().rowCount(); ++row)
        if (view().model().name(row).startsWith(u"caf"))
            found = row;
    ASSERT_GE(found, 0);
    view().detailsView()->selectionModel()->clearSelection();
    view().setSelected(found, true);
    int index = 3;
    prompt().expect(QuestionKind::MessageBox, "Copy following files and folders ? ", 0);
    panel.FileOperation(index, base + "music/");
    const QByteArray copy = QFile::encodeName(base + "music/") + name;
    FILE* raw = std::fopen(copy.constData(), "rb");
    ASSERT_TRUE(raw) << "the copy keeps the name's bytes";
    std::fclose(raw);
}

TEST_F(BrivoFolderBrowserTest, F2RenamesThroughTheDialog)
{
    ASSERT_TRUE(open(base));
    select({QStringLiteral("b.txt")});
    prompt().expect(QuestionKind::Modal, "Rename", [](const platform::Question& question) {
        auto* dialog = qobject_cast<QDialog*>(question.window);
        QTimer::singleShot(0, dialog, [dialog] {
            auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("txtName"));
            EXPECT_EQ(edit->text(), QStringLiteral("b.txt"));
            edit->selectAll();
            QTest::keyClicks(edit, QStringLiteral("bee.txt"));
            QTest::keyClick(edit, Qt::Key_Return);
        });
        return platform::Answer{question.run(), {}};
    });
    items()->setFocus();
    QTest::keyClick(items(), Qt::Key_F2);
    EXPECT_TRUE(QFile::exists(base + "bee.txt"));
    EXPECT_FALSE(QFile::exists(base + "b.txt"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return row(QStringLiteral("bee.txt")) >= 0 && view().isSelected(row(QStringLiteral("bee.txt"))); }, 10000));
}

TEST_F(BrivoFolderBrowserTest, FileOperationsWorkOnTheSelection)
{
    ASSERT_TRUE(open(base));
    const QString target = base + "music/";
    int index = 3;
    panel.FileOperation(index, target);     // nothing selected: nothing happens
    select({QStringLiteral("a.txt")});
    prompt().expect(QuestionKind::MessageBox, "Copy following files and folders ? ", 0);
    panel.FileOperation(index, target);
    EXPECT_TRUE(QFile::exists(target + "a.txt"));
    EXPECT_TRUE(QFile::exists(base + "a.txt"));

    select({QStringLiteral("b.txt")});
    index = 4;
    prompt().expect(QuestionKind::MessageBox, "Move following files and folders ? ", 0);
    panel.FileOperation(index, target);
    EXPECT_TRUE(QFile::exists(target + "b.txt"));
    EXPECT_FALSE(QFile::exists(base + "b.txt"));

    index = 5;
    prompt().expect(QuestionKind::Modal, "New Folder", [](const platform::Question& question) {
        auto* dialog = qobject_cast<QDialog*>(question.window);
        QTimer::singleShot(0, dialog, [dialog] {
            auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("txtName"));
            QTest::keyClicks(edit, QStringLiteral("Letters"));
            QTest::keyClick(edit, Qt::Key_Return);
        });
        return platform::Answer{question.run(), {}};
    });
    select({});
    panel.FileOperation(index);
    EXPECT_TRUE(QFileInfo(base + "Letters").isDir());
    ASSERT_TRUE(QTest::qWaitFor([&] { return row(QStringLiteral("Letters")) >= 0 && view().isSelected(row(QStringLiteral("Letters"))); }, 10000));

    // Delete goes to the Trash, after the question.
    ASSERT_TRUE(QTest::qWaitFor([&] { return row(QStringLiteral("pack.zip")) >= 0; }, 5000));
    select({QStringLiteral("pack.zip")});
    prompt().expect(QuestionKind::SystemMessageBox, "send 'pack.zip' to the Trash?", 6);   // IDYES
    items()->setFocus();
    QTest::keyClick(items(), Qt::Key_Delete);
    EXPECT_FALSE(QFile::exists(base + "pack.zip"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return row(QStringLiteral("pack.zip")) < 0; }, 10000));
}

// A folder made outside the program, after the panel has read its parent, is where a typed path
// goes, at the first Enter and again later; the tree's cached branch does not stand in the way.
TEST_F(BrivoFolderBrowserTest, ATypedFolderMadeElsewhereIsReachedAtOnce)
{
    ASSERT_TRUE(open(base + "docs/deep"));
    ASSERT_TRUE(open(base));
    ASSERT_TRUE(QDir().mkpath(base + "made in a shell/inner"));
    type(base + "made in a shell");
    ASSERT_TRUE(shows(base + "made in a shell/"));
    EXPECT_EQ(panel.addressBox()->currentText(), base + "made in a shell/");
    ASSERT_TRUE(open(base));
    ASSERT_TRUE(QDir().mkpath(base + "docs/second"));
    type(base + "docs/second/");
    ASSERT_TRUE(shows(base + "docs/second/"));
    type(base + "made in a shell/inner");
    ASSERT_TRUE(shows(base + "made in a shell/inner/"));
}

// A folder the tree cannot reach says so, and the panel stays where it was, its address box too.
// A thread other than the first has a folder in /proc that /proc does not list.
TEST_F(BrivoFolderBrowserTest, ATypedFolderTheTreeCannotReachSaysSo)
{
    std::atomic<long> tid{0};
    std::atomic<bool> done{false};
    std::thread thread([&] {
        tid = ::syscall(SYS_gettid);
        while (!done)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    });
    while (tid == 0)
        std::this_thread::yield();
    const QString hidden = QStringLiteral("/proc/%1/").arg(tid.load());
    ASSERT_TRUE(QFileInfo(hidden).isDir());
    ASSERT_TRUE(open(base + "docs"));
    ASSERT_TRUE(statusIs(QStringLiteral("0/1 OBJECTS SELECTED (0 KB)")));
    type(hidden);
    EXPECT_TRUE(statusIs(QStringLiteral("'%1' IS CURRENTLY UNAVAILABLE !!!").arg(hidden.toUpper())));
    QTest::qWait(300);
    EXPECT_EQ(panel.SelFolder_URL(), base + "docs/");
    EXPECT_EQ(panel.tree()->SelFolder_Path, base + "docs/");
    EXPECT_EQ(panel.addressBox()->currentText(), base + "docs/");
    done = true;
    thread.join();
}

// The box proposes remembered addresses that begin with what was typed; Enter goes where the
// typed text says, not to the longer proposal.
TEST_F(BrivoFolderBrowserTest, EnterGoesWhereTheTypedTextSays)
{
    ASSERT_TRUE(open(base + "docs/deep"));
    ASSERT_TRUE(open(base + "music"));
    type(base + "docs/");
    ASSERT_TRUE(shows(base + "docs/"));
    type(base);
    ASSERT_TRUE(shows(base));
    QTest::qWait(200);
    EXPECT_EQ(panel.SelFolder_URL(), base);
}

// Going up selects the folder we came from, and makes it the current row, in view.
TEST_F(BrivoFolderBrowserTest, GoingUpSelectsTheFolderWeCameFrom)
{
    for (int i = 0; i < 60; ++i)
        ASSERT_TRUE(QDir().mkpath(base + QStringLiteral("filler %1").arg(i, 2, 10, QChar(u'0'))));
    ASSERT_TRUE(QDir().mkpath(base + "zz last"));
    ASSERT_TRUE(open(base + "zz last"));
    items()->setFocus();
    QTest::keyClick(items(), Qt::Key_Backspace);
    ASSERT_TRUE(shows(base));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view().selectedRows() == QList<int>{row(QStringLiteral("zz last"))}; }, 5000));
    const QModelIndex current = items()->currentIndex();
    EXPECT_EQ(current.row(), row(QStringLiteral("zz last")));
    EXPECT_TRUE(items()->viewport()->rect().intersects(items()->visualRect(current)));
    // The keyboard goes on from there: Enter opens it again.
    QTest::keyClick(items(), Qt::Key_Return);
    ASSERT_TRUE(shows(base + "zz last/"));
    panel.GoUp();
    ASSERT_TRUE(shows(base));
    EXPECT_TRUE(QTest::qWaitFor([&] { return view().selectedRows() == QList<int>{row(QStringLiteral("zz last"))}; }, 5000));
}

// Links count as links in the folder's total, as du counts them: a link to a large file adds the
// length of the name it holds, not the file.
TEST_F(BrivoFolderBrowserTest, FolderTotalsCountLinksAsLinks)
{
    const QString big = dir.path() + "-big.bin";
    ASSERT_TRUE(writeFile(big, QByteArray(3 * 1024 * 1024, 'x')));
    ASSERT_TRUE(QFile::link(big, base + "big link"));
    ASSERT_TRUE(open(base));
    EXPECT_TRUE(statusIs(QStringLiteral("0/8 OBJECTS SELECTED (4 KB)")));
    select({QStringLiteral("big link"), QStringLiteral("b.txt")});
    EXPECT_TRUE(statusIs(QStringLiteral("2/8 OBJECTS SELECTED (1 KB)")));
    QFile::remove(big);
}

// The Desktop, as the Select Folder menu's "System Folder" chooses it (by its hierarchy text),
// lists its virtual children; each opens as a double click opens it.
TEST_F(BrivoFolderBrowserTest, TheDesktopListsHomeComputerNetworkAndTrash)
{
    ASSERT_TRUE(open(base));
    panel.SwitchView(1);
    for (const char* name : {"Home", "Computer", "Network", "Trash"}) {
        panel.tree()->SetSelFolderByHier(platform::ShellNamespace::hierarchyText(platform::ItemIdList::desktop()));
        ASSERT_TRUE(QTest::qWaitFor([&] { return panel.SelFolder_Pidl().isDesktop() && row(QString::fromLatin1(name)) >= 0; }, 10000))
            << name << " is not listed on the Desktop";
        QTest::mouseDClick(items()->viewport(), Qt::LeftButton, {}, centreOf(QString::fromLatin1(name)));
        EXPECT_TRUE(QTest::qWaitFor([&] { return panel.SelFolder_LocName() == QLatin1String(name); }, 10000))
            << name << ": the panel is at " << panel.SelFolder_LocName().toStdString();
    }
}

} // namespace
