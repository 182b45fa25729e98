// Sending the selected files by mail, with stand-ins for xdg-email and xdg-open first on PATH that
// record the arguments they were given.
#include "app/AppSettings.h"
#include "app/fMain.h"
#include "folderbrowser/BrivoFolderBrowser.h"
#include "platform/browser/ShellFolderView.h"
#include "platform/core/FileName.h"
#include "tests/support/NetworkManagerStandIn.h"
#include "tests/support/PageServer.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestEnvironment.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QTest>
#include <QToolBar>
#include <QTreeView>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

using duopane::test::prompt;
using duopane::test::writeFile;
using platform::QuestionKind;

namespace {

// Files by their raw name bytes: some are not UTF-8.
bool writeRaw(const QByteArray& path, const QByteArray& bytes)
{
    // Writes through POSIX open and write with the raw byte path, so names that are not valid
    // UTF-8 reach the disk byte for byte with no conversion through QString; an existing file is
    // truncated, a new one gets mode 0644.
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return false;
    // A short write counts as failure, and the result of close is checked as well: both must
    // succeed for true.
    const bool ok = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    return ::close(fd) == 0 && ok;
}

QByteArray readRaw(const QString& path)
{
    QByteArray bytes;
    // The path is turned into bytes by platform::EncodeFileName and read in 4096-byte chunks until
    // read returns 0 or an error; a file that cannot be opened yields the text "<missing>", so a
    // comparison fails with a readable value.
    const int fd = ::open(platform::EncodeFileName(path).constData(), O_RDONLY);
    if (fd < 0)
        return "<missing>";
    char buffer[4096];
    for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;)
        bytes.append(buffer, got);
    ::close(fd);
    return bytes;
}

class SendMailTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qputenv("DUOPANE_NO_WEB_ENGINE", "1");
        folder = dir.path() + "/send/";
        stubs = dir.path() + "/bin/";
        QDir().mkpath(folder + "sub folder");
        QDir().mkpath(stubs);
        // The stub folder goes first on PATH, so the xdg-email and xdg-open written there are
        // found before any others.
        qputenv("PATH", QFile::encodeName(stubs) + ':' + qgetenv("PATH"));
        AppSettings() = {};
        // Both panels start at the send folder; "sub folder" gives the tests a folder to select
        // next to the files.
        AppSettings().Folder[0] = folder;
        AppSettings().Folder[1] = folder;
        AppSettings().Style[0] = 1;
        // The command is offered only while the computer is online.
        ASSERT_TRUE(nm.start());
        nm.setNetwork(70, 4, true);
    }
    void TearDown() override { EXPECT_TRUE(prompt().allAnswered()); }

    // A stand-in that writes its arguments, each ended by a NUL, to <name>.args and exits with `code`.
    void stub(const QString& name, int code)
    {
        // The script prints each argument followed by a NUL into a .part file, then renames it to
        // .args, so called() never reads a half-written list; the exit code is filled in from
        // `code`.
        const QString script = stubs + name;
        ASSERT_TRUE(writeFile(script, QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"%1.args.part\"\n"
                                                     "mv \"%1.args.part\" \"%1.args\"\nexit %2\n")
                                          .arg(stubs + name)
                                          .arg(code)
                                          .toUtf8()));
        // Without the owner execute bit the PATH lookup would pass over the script.
        QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // The arguments a stand-in was called with; nothing when it was not called.
    std::optional<QList<QByteArray>> called(const QString& name) const
    {
        QFile file(stubs + name + ".args");
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        QList<QByteArray> arguments = file.readAll().split('\0');
        arguments.removeLast();
        return arguments;
    }
    bool waitForCall(const QString& name) const
    {
        // Because the stub renames only after writing every argument, the .args file appearing
        // means the call is recorded whole; it is polled for up to 20 seconds.
        return QTest::qWaitFor([&] { return called(name).has_value(); }, 20000);
    }

    void open()
    {
        window = std::make_unique<fMain>();
        window->resize(900, 600);
        window->show();
        // The panel must be at the folder and done loading before select(), since rowOfName only
        // finds listed entries.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return panel().SelFolder_URL() == folder && !panel().folderView()->model().isLoading();
        }, 10000));
    }
    BrivoFolderBrowser& panel() { return *window->GetBrivoBR(0); }
    void select(const QStringList& names)
    {
        platform::ShellFolderView& view = *panel().folderView();
        // Clearing first keeps an earlier selection from carrying over; each name is then waited
        // for in the model for up to 5 seconds before it is selected.
        view.detailsView()->selectionModel()->clearSelection();
        for (const QString& name : names) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return view.model().rowOfName(name) >= 0; }, 5000)) << name.toStdString();
            view.setSelected(view.model().rowOfName(name), true);
        }
        // Focus goes to the item view and pending events are handled so the selection and focus
        // changes have arrived before send() triggers the command.
        view.itemView()->setFocus();
        QApplication::processEvents();
    }
    void send()
    {
        QAction* command = window->Command("mnuInternetSub(4)");
        // The action is enabled only while online, so it is waited on before trigger; a disabled
        // action would make trigger do nothing.
        ASSERT_TRUE(QTest::qWaitFor([command] { return command->isEnabled(); }, 10000)) << "online, so offered";
        command->trigger();
    }

    duopane::test::NetworkManagerStandIn nm;   // before anything opens the system bus
    duopane::test::TempFolder dir{QStringLiteral("/var/tmp/duopane-mail-XXXXXX")};
    QString folder, stubs;
    std::unique_ptr<fMain> window;
};

TEST_F(SendMailTest, SelectedFilesAreAttachedInOrderAndFoldersAreSkipped)
{
    for (const char* name : {"a.txt", "b.txt", "c.txt"})
        ASSERT_TRUE(writeFile(folder + name, name));
    stub("xdg-email", 0);
    stub("xdg-open", 0);
    open();
    select({"a.txt", "sub folder", "c.txt"});
    send();
    ASSERT_TRUE(waitForCall("xdg-email"));
    // Subject and body are a single space each; "sub folder" is left out and the attachments
    // follow the selection order, a.txt then c.txt.
    const QList<QByteArray> expected = {"--utf8", "--subject", " ", "--body", " ",
                                        "--attach", QFile::encodeName(folder + "a.txt"),
                                        "--attach", QFile::encodeName(folder + "c.txt")};
    EXPECT_EQ(*called("xdg-email"), expected);
    // When xdg-email succeeds, xdg-open is not called at all.
    EXPECT_FALSE(called("xdg-open")) << "no empty message besides";
}

TEST_F(SendMailTest, WhatCannotBeSentOpensAnEmptyMessage)
{
    ASSERT_TRUE(writeFile(folder + "a.txt", "a"));
    struct Case {
        const char* what;
        int emailExit;
        QStringList selection;
    };
    // Exit code 1 makes xdg-email fail; with only a folder or nothing selected there is nothing to
    // attach, so xdg-email is never called and the check below expects a record only when
    // emailExit is not 0.
    const Case cases[] = {
        {"the mail program refuses", 1, {"a.txt"}},
        {"only a folder is selected", 0, {"sub folder"}},
        {"nothing is selected", 0, {}},
    };
    for (const Case& c : cases) {
        // Records from the previous case are removed, otherwise waitForCall would return at once
        // on a stale file; open() then replaces the previous window.
        QFile::remove(stubs + "xdg-email.args");
        QFile::remove(stubs + "xdg-open.args");
        stub("xdg-email", c.emailExit);
        stub("xdg-open", 0);
        open();
        select(c.selection);
        send();
        ASSERT_TRUE(waitForCall("xdg-open")) << c.what;
        EXPECT_EQ(*called("xdg-open"), QList<QByteArray>({"mailto:"})) << c.what;
        EXPECT_EQ(called("xdg-email").has_value(), c.emailExit != 0) << c.what;
    }
}

TEST_F(SendMailTest, AWebPageInTheActivePanelOpensAnEmptyMessage)
{
    // With the real web engine the panel shows a page served by PageServer, so there are no
    // selected files to attach.
    qunsetenv("DUOPANE_NO_WEB_ENGINE");   // the real web engine shows the page
    stub("xdg-email", 0);
    stub("xdg-open", 0);
    open();
    duopane::test::PageServer server;
    panel().NavigateWB(server.url("/page"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel().SelFolder_URL() == server.url("/page"); }, 20000))
        << panel().SelFolder_URL().toStdString();
    send();
    ASSERT_TRUE(waitForCall("xdg-open"));
    EXPECT_EQ(*called("xdg-open"), QList<QByteArray>({"mailto:"}));
    EXPECT_FALSE(called("xdg-email"));
}

TEST_F(SendMailTest, WithoutAnyMailProgramTheUserIsTold)
{
    ASSERT_TRUE(writeFile(folder + "a.txt", "a"));
    stub("xdg-email", 3);
    stub("xdg-open", 3);
    open();
    select({"a.txt"});
    prompt().expect(QuestionKind::SystemMessageBox, "No mail program is set up", 1);
    send();
    EXPECT_TRUE(QTest::qWaitFor([] { return prompt().allAnswered(); }, 20000));
    EXPECT_TRUE(called("xdg-open"));
}

TEST_F(SendMailTest, TheCommandAndItsButtonAreOfferedOnlyWhileOnline)
{
    stub("xdg-email", 0);
    stub("xdg-open", 0);
    open();
    QAction* command = window->Command("mnuInternetSub(4)");
    // State 70 is paired with 4 and offered, 20 with 1 and not offered; returning to 70 shows the
    // command is enabled again, and the button stays on the tBarInt toolbar in every state.
    const std::pair<unsigned, bool> states[] = {{70, true}, {20, false}, {70, true}};
    for (const auto& [state, offered] : states) {
        nm.setNetwork(state, state == 70 ? 4 : 1, true);
        window->RefreshInternetCommands();
        EXPECT_EQ(command->isEnabled(), offered) << state;
        EXPECT_TRUE(window->findChild<QToolBar*>("tBarInt")->actions().contains(command)) << "the SendEmail button";
    }
}

TEST_F(SendMailTest, HostileFileNamesArriveWholeUnderCleanNames)
{
    struct Case {
        QByteArray name;          // raw bytes on disk
        QByteArray attachedName;  // the name the mail program gets
    };
    // Comma, newline, apostrophe, double quote, backslash and the single non-UTF-8 byte each
    // become "_" in the attached name, while spaces are kept.
    const Case cases[] = {
        {"plain name.txt", "plain name.txt"},
        {"one,two.txt", "one_two.txt"},
        {"line\nbreak.txt", "line_break.txt"},
        {"caf\xe9-latin1.txt", "caf_-latin1.txt"},
        {"it's \"quoted\" back\\slash.txt", "it_s _quoted_ back_slash.txt"},
    };
    // Decoys with the names a garbled path would turn into: none of them may be attached.
    for (const char* decoy : {"one", "two.txt", "line", "break.txt"})
        ASSERT_TRUE(writeFile(folder + decoy, "decoy"));
    QStringList names;
    for (const Case& c : cases) {
        ASSERT_TRUE(writeRaw(QFile::encodeName(folder) + c.name, "content of " + c.name));
        // DecodeFileName gives the name the view lists for the raw bytes, so select() can find
        // each file.
        names << platform::DecodeFileName(c.name);
    }
    stub("xdg-email", 0);
    stub("xdg-open", 0);
    open();
    select(names);
    send();
    ASSERT_TRUE(waitForCall("xdg-email"));
    const QList<QByteArray> arguments = *called("xdg-email");
    QList<QByteArray> attached;
    // Collects every value that follows an "--attach" argument.
    for (qsizetype i = 0; i + 1 < arguments.size(); ++i)
        if (arguments[i] == "--attach")
            attached << arguments[i + 1];
    // Exactly one attachment per case: no decoy was added and no file dropped.
    ASSERT_EQ(attached.size(), qsizetype(std::size(cases)));
    QMap<QByteArray, QByteArray> pathByName;
    for (const QByteArray& path : attached) {
        EXPECT_EQ(QString::fromUtf8(path).toUtf8(), path) << "valid UTF-8";
        // Attachments are keyed by their last path component; each path must round-trip through
        // UTF-8 unchanged.
        pathByName.insert(path.mid(path.lastIndexOf('/') + 1), path);
    }
    for (const Case& c : cases) {
        ASSERT_TRUE(pathByName.contains(c.attachedName)) << c.attachedName.toStdString();
        // The attached file under its clean name must hold the original's bytes, e.g. one_two.txt
        // holds "content of one,two.txt" and not "decoy".
        EXPECT_EQ(readRaw(QString::fromUtf8(pathByName.value(c.attachedName))), "content of " + c.name);
    }
    EXPECT_EQ(pathByName.value("plain name.txt"), QFile::encodeName(folder) + "plain name.txt") << "a harmless path goes as it is";
}

} // namespace
