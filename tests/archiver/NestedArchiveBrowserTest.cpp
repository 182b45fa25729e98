// Archives inside archives in the browser: Enter on a member that is itself an archive opens it
// in a window of its own from a private copy, read only; the copy goes when that window, or the
// one it was opened from, closes. A member that only has an archive's name opens as a file.
#include "archiver/fArcMain.h"
#include "tests/archiver/BrowserFixture.h"
#include "tests/support/WaitUntil.h"

#include <QAction>
#include <QStandardPaths>
#include <QTest>
#include <QTreeView>

using namespace duopane::test;

namespace {

class NestedBrowserTest : public BrowserFixture {
protected:
    // Enter on the named row of the window looked at; the window that opened (its listing read),
    // or null when none did.
    fArcMain* enter(const QString& name)
    {
        fArcMain* from = shown();
        const int before = int(from->findChildren<fArcMain*>(QString(), Qt::FindDirectChildrenOnly).size());
        QTreeView* view = list();
        const int row = int(rows().indexOf(name));
        EXPECT_GE(row, 0) << qPrintable(name);
        view->setFocus();
        view->setCurrentIndex(view->model()->index(row, 0));
        QTest::keyClick(view, Qt::Key_Return);
        EXPECT_TRUE(settle());
        fArcMain* opened = nullptr;
        waitUntil(
            [&] {
                const QList<fArcMain*> windows = from->findChildren<fArcMain*>(QString(), Qt::FindDirectChildrenOnly);
                opened = windows.size() > before ? windows.last() : nullptr;
                return opened && !opened->IsReading();
            },
            10000);
        return opened;
    }

    // sample.deb: a package of two files, its tarballs packed with xz.
    QString makeDeb()
    {
        writeFile(QStringLiteral("pkg/DEBIAN/control"), "Package: sample\nVersion: 1.0\nArchitecture: all\n"
                                                        "Maintainer: Someone <someone@example.org>\nDescription: a sample\n");
        writeFile(QStringLiteral("pkg/usr/share/doc/sample/readme.txt"), QByteArray("read me\n").repeated(100));
        QByteArray binary;
        for (int i = 0; i < 70000; ++i)
            binary += char(i * 7 % 251);
        writeFile(QStringLiteral("pkg/usr/bin/sample"), binary);
        const QString deb = path(QStringLiteral("sample.deb"));
        EXPECT_EQ(run(QStringLiteral("dpkg-deb"), {QStringLiteral("--build"), QStringLiteral("--root-owner-group"),
                      QStringLiteral("-Zxz"), path(QStringLiteral("pkg")), deb}),
            0);
        return deb;
    }
};

TEST_F(NestedBrowserTest, DebsDataTarballOpensInItsOwnWindowAndItsCopyGoesWithIt)
{
    fArcMain* outer = open(makeDeb());
    ASSERT_NE(outer, nullptr);
    EXPECT_EQ(rows(), (QStringList {"control.tar.xz", "data.tar.xz", "debian-binary"}));

    looking = enter(QStringLiteral("data.tar.xz"));
    ASSERT_NE(looking, nullptr);
    EXPECT_TRUE(looking->isVisible());
    EXPECT_TRUE(looking->isWindow());
    EXPECT_TRUE(looking->windowTitle().contains(QStringLiteral("data.tar.xz")));
    EXPECT_TRUE(nodes().contains(QStringLiteral("\\usr\\share\\doc\\sample\\"))) << qPrintable(nodes().join(u' '));
    ASSERT_TRUE(looking->ShowFolder(QStringLiteral("\\usr\\bin\\")));
    EXPECT_EQ(rows(), QStringList {"sample"});

    // The copy lies in a private folder of the temp folder; what comes out of it is the package's.
    const QString copy = looking->NestedCopyFolder();
    EXPECT_TRUE(copy.startsWith(temp())) << qPrintable(copy);
    EXPECT_TRUE(QFileInfo::exists(copy + QStringLiteral("/data.tar.xz")));
    select({QStringLiteral("sample")});
    const QStringList out = copyOut();
    ASSERT_EQ(out.size(), 1);
    QFile file(out.first());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), readFile(QStringLiteral("pkg/usr/bin/sample")));

    // Closing the inner window removes its copy; the package stays shown.
    looking->close();
    EXPECT_TRUE(waitUntil([&] { return !QFileInfo::exists(copy); }));
    looking = nullptr;
    EXPECT_TRUE(pack->IsBusy());
    EXPECT_EQ(rows(), (QStringList {"control.tar.xz", "data.tar.xz", "debian-binary"}));

    // Closing the package's window takes the windows opened from it, and their copies, along.
    looking = enter(QStringLiteral("control.tar.xz"));
    ASSERT_NE(looking, nullptr);
    EXPECT_TRUE(looking->isVisible());
    const QString control = looking->NestedCopyFolder();
    EXPECT_TRUE(QFileInfo::exists(control + QStringLiteral("/control.tar.xz")));
    looking = nullptr;
    outer->close();
    EXPECT_TRUE(waitUntil([&] { return !QFileInfo::exists(control); }));
    EXPECT_FALSE(pack->IsBusy());
}

TEST_F(NestedBrowserTest, AZipInATarballIsReadOnlyAndANameAloneOpensNoWindow)
{
    writeFile(QStringLiteral("inner/a.txt"), "alpha\n");
    writeFile(QStringLiteral("src/notes.zip"), "only a name\n");
    ASSERT_EQ(run(QStringLiteral("zip"), {QStringLiteral("-q"), path(QStringLiteral("src/inner.zip")), QStringLiteral("a.txt")},
                  path(QStringLiteral("inner"))),
        0);
    writeFile(QStringLiteral("extra.txt"), "to be added\n");
    ASSERT_EQ(run(QStringLiteral("tar"), {QStringLiteral("-czf"), path(QStringLiteral("outer.tar.gz")), QStringLiteral("inner.zip"),
                  QStringLiteral("notes.zip")}, path(QStringLiteral("src"))),
        0);
    const QString trace = installOpener();
    // The stand-in opens what the desktop would take for a ZIP as well.
    QFile apps(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/mimeapps.list"));
    ASSERT_TRUE(apps.open(QIODevice::Append));
    apps.write("application/zip=duopane-viewer.desktop\n");
    apps.close();
    ASSERT_NE(open(path(QStringLiteral("outer.tar.gz"))), nullptr);

    looking = enter(QStringLiteral("inner.zip"));
    ASSERT_NE(looking, nullptr);
    EXPECT_EQ(rows(), QStringList {"a.txt"});
    // A ZIP of the user's takes files and loses members; the copy would lose the change with it.
    EXPECT_FALSE(action("cmdAdd")->isEnabled());
    EXPECT_FALSE(action("mnuEditAdd")->isEnabled());
    EXPECT_FALSE(looking->AcceptFiles({path(QStringLiteral("extra.txt"))}));
    select({QStringLiteral("a.txt")});
    looking->DeleteMembers();  // asks nothing: the scripted prompt fails any question
    EXPECT_FALSE(looking->IsWorking());
    QFile copy(looking->NestedCopyFolder() + QStringLiteral("/inner.zip"));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), readFile(QStringLiteral("src/inner.zip")));
    looking->close();
    looking = nullptr;

    // A text named like an archive goes to the desktop's opener, as any file does.
    EXPECT_EQ(enter(QStringLiteral("notes.zip")), nullptr);
    const QString opened = waitForTrace(trace);
    EXPECT_TRUE(opened.startsWith(temp())) << qPrintable(opened);
    EXPECT_TRUE(opened.endsWith(QStringLiteral("/notes.zip"))) << qPrintable(opened);
}

} // namespace
