/*
 * Tests the shell helpers against a desktop set up from scratch for each test. Helpers write
 * desktop entries into the user's applications folder and rewrite the user's mimeapps.list, and
 * association lookups are then checked against them. Opening documents and item lists is checked
 * through a script named xdg-open, placed first on PATH, which records each target in a trace
 * file. Each opening test waits for that trace to appear and removes it before the next open, so
 * every wait sees only the newest call.
 */
#include "common/mmFile.h"
#include "common/mmShellExe.h"

#include "platform/core/FileName.h"
#include "platform/shell/ShellNamespace.h"
#include "tests/common/Printers.h"
#include "tests/common/TestFiles.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/WaitUntil.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <gtest/gtest.h>

using namespace mmShellExe;
using duopane::test::testFolder;
using duopane::test::writeBytes;

namespace {

// The per-user folder where desktop entries are looked up under the XDG layout, with a trailing
// slash so an id and ".desktop" can be appended.
QString applications() { return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/applications/"; }
// The per-user mimeapps.list. Its Default Applications, Added Associations and Removed
// Associations groups are what the association test rewrites case by case.
QString mimeApps() { return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/mimeapps.list"; }

// A viewer program in a folder with a blank in its name, and its desktop entry.
QString installViewer(const QString& id, const QByteArray& extraLines = {})
{
    // The folder name holds a blank, so the Exec line below must quote the path for it to stay one
    // word when the command is split.
    const QString program = testFolder("my programs") + id + "-bin";
    writeBytes(program, "#!/bin/sh\nexit 0\n", true);
    // The %f field code stands for a single file. extraLines goes after Exec, so callers can add
    // keys such as MimeType or Hidden to the entry.
    writeBytes(applications() + id + ".desktop",
              "[Desktop Entry]\nType=Application\nName=" + id.toUtf8() + "\nExec=\"" + program.toUtf8() + "\" %f\n"
                  + extraLines);
    // The program path is returned so tests can compare it with what AssociatedProgram finds.
    return program;
}

// The length is given explicitly because the literal holds NUL bytes, and the const char*
// constructor would stop at the first one.
const QByteArray kPng("\x89PNG\r\n\x1A\n\0\0\0\rIHDR\0\0\0\1\0\0\0\1\x08\x02\0\0\0\x90wS\xDE", 33);

// A stand-in for xdg-open first on PATH; it records each target it was asked to open in the
// returned file, which appears whole.
QString installOpener()
{
    const QString bin = testFolder("opener bin");
    const QString trace = testFolder("opener") + "trace";
    // Each run writes its first argument into trace.part and then renames that file over trace.
    // The trace file therefore only appears once its text is complete, and a waiter that checks
    // for existence never reads half a line.
    writeBytes(bin + "xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"" + trace.toUtf8() + ".part\"\nmv \""
                                     + trace.toUtf8() + ".part\" \"" + trace.toUtf8() + "\"\n", true);
    // The folder is prepended so this script is found before any system opener, both by this
    // process and by the children it starts.
    qputenv("PATH", (bin + ":" + qEnvironmentVariable("PATH")).toUtf8());
    // Removes a trace left by an earlier test, so the first wait cannot return stale text.
    QFile::remove(trace);
    return trace;
}

// Returns an empty string if the file never appears within the bound or cannot be opened, so the
// caller's comparison fails and shows the empty text.
QString waitForFile(const QString& path)
{
    // The desktop's opener runs on its own; wait for its trace, with an upper bound.
    duopane::test::waitUntil([&] { return QFile::exists(path); }, 10000);
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

TEST(mmShellExe, RunAndWaitWaitsForTheProgram)
{
    const QString folder = testFolder("run and wait");
    const QString script = folder + "write args";
    writeBytes(script, "#!/bin/sh\nsleep 0.2\nfor a in \"$@\"; do echo \"$a\"; done > \"$(dirname \"$0\")/out\"\n", true);
    // The command is a single string: the quoted script path with its blank, then "arg one" in
    // quotes and two. The script must therefore receive exactly two arguments.
    EXPECT_TRUE(RunAndWait("\"" + script + "\" \"arg one\" two", 1));
    // The script sleeps 0.2 s before writing, so finding the output right after the call shows
    // that RunAndWait waited for the program to end.
    EXPECT_EQ(mmFile::ReadTextFile(folder + "out"), "arg one\ntwo\n\r\n");   // there as soon as it returns
    // A program that does not exist gives false, and so does an empty command line.
    EXPECT_FALSE(RunAndWait("/no/such/program x", 1));
    EXPECT_FALSE(RunAndWait("", 1));
}

TEST(mmShellExe, AssociationsFollowTheMimeLists)
{
    const QString picture = testFolder("docs") + "picture one.png";
    writeBytes(picture, kPng);
    const QString unclaimed = testFolder("docs") + "data.duopane-unclaimed";
    writeBytes(unclaimed, QByteArray("\x01\x02\x03\xFF", 4));
    const QString viewer = installViewer("duopane-viewer");
    const QString other = installViewer("duopane-other", "MimeType=image/png;\n");
    // Hidden=true marks this entry as deleted. The "first usable default" case therefore has to
    // skip it, as well as missing.desktop, to reach duopane-viewer.
    installViewer("duopane-hidden", "Hidden=true\n");
    struct Case {
        const char* what;
        QByteArray list;
        QString program;
    };
    // Each case replaces the whole of mimeapps.list. With an empty list the lookup falls back to
    // the MimeType line of duopane-other, and the last case removes that declared association
    // again.
    const Case cases[] = {
        {"default", "[Default Applications]\nimage/png=duopane-viewer.desktop\n", viewer},
        {"first usable default", "[Default Applications]\nimage/png=missing.desktop;duopane-hidden.desktop;duopane-viewer.desktop\n", viewer},
        {"added association", "[Added Associations]\nimage/png=duopane-viewer.desktop;\n", viewer},
        {"declared by the entry", "", other},
        {"declaration removed", "[Removed Associations]\nimage/png=duopane-other.desktop\n", QString()},
    };
    for (const Case& c : cases) {
        writeBytes(mimeApps(), c.list);
        const QString found = AssociatedProgram(picture);
        // A system-wide viewer may remain once ours are removed; ours must then be out of the way.
        if (c.program.isEmpty())
            EXPECT_TRUE(found != viewer && found != other) << c.what << " " << found.toStdString();
        else
            EXPECT_EQ(found, c.program) << c.what;
        // HasAssociation must agree with AssociatedProgram finding some program, whether ours or
        // one installed system-wide.
        EXPECT_EQ(HasAssociation(picture), !found.isEmpty()) << c.what;
    }
    // The extension is claimed by no entry and the content is arbitrary bytes, so no program is
    // found for it.
    EXPECT_EQ(AssociatedProgram(unclaimed), "");
    EXPECT_FALSE(HasAssociation(unclaimed));
    EXPECT_FALSE(HasAssociation(""));
    // The file does not exist, so it has no association even though its name ends in .png.
    EXPECT_FALSE(HasAssociation(testFolder("docs") + "missing.png"));
}

TEST(mmShellExe, OpenDocumentGoesThroughTheDesktopOpener)
{
    const QString trace = installOpener();
    const QString picture = testFolder("docs") + "open me.png";
    writeBytes(picture, kPng);
    const QString unclaimed = testFolder("docs") + "nothing.duopane-unclaimed";
    writeBytes(unclaimed, QByteArray("\x01\x02\x03\xFF", 4));
    installViewer("duopane-viewer");
    installViewer("duopane-files");
    installViewer("duopane-browser");
    // Default handlers for PNG, for folders and for the http scheme. The folder and the URL below
    // therefore have programs when the opener is asked.
    writeBytes(mimeApps(), "[Default Applications]\nimage/png=duopane-viewer.desktop\n"
                           "inode/directory=duopane-files.desktop\nx-scheme-handler/http=duopane-browser.desktop\n");
    const QString folder = testFolder("docs");

    // An unclaimed file is refused whichever the second argument is, and nothing is handed to the
    // opener.
    EXPECT_FALSE(OpenDocument(unclaimed, true));
    EXPECT_FALSE(OpenDocument(unclaimed, false));
    EXPECT_FALSE(OpenDocument(folder, true));        // a folder has no associated program
    EXPECT_FALSE(HasAssociation(folder));
    EXPECT_TRUE(OpenDocument(picture, true));
    // Only the associated document reached the opener.
    EXPECT_EQ(waitForFile(trace), picture + "\n");
    // Cleared so the next wait sees only the next call's trace.
    QFile::remove(trace);
    EXPECT_TRUE(OpenDocument(folder, false));         // but the desktop opens it in its file manager
    EXPECT_EQ(waitForFile(trace), folder + "\n");
    QFile::remove(trace);
    // A URL is handed to the opener unchanged.
    EXPECT_TRUE(OpenDocument("http://example.org/page", false));
    EXPECT_EQ(waitForFile(trace), "http://example.org/page\n");
}

TEST(mmShellExe, OpenItemByIdList)
{
    using platform::ItemKind;
    using platform::ShellNamespace;
    const QString trace = installOpener();
    const QString picture = testFolder("docs") + "item.png";
    writeBytes(picture, kPng);
    installViewer("duopane-viewer");
    installViewer("duopane-trash");
    writeBytes(mimeApps(), "[Default Applications]\nimage/png=duopane-viewer.desktop\n"
                           "x-scheme-handler/trash=duopane-trash.desktop\n");

    // An empty item list opens nothing.
    EXPECT_FALSE(OpenItemByIdList(0, platform::ItemIdList()));
    // A list built from the encoded path reaches the opener as the plain path.
    EXPECT_TRUE(OpenItemByIdList(0, ShellNamespace::listForPath(platform::EncodeFileName(picture))));
    EXPECT_EQ(waitForFile(trace), picture + "\n");
    QFile::remove(trace);
    EXPECT_TRUE(OpenItemByIdList(0, ShellNamespace::parse(ShellNamespace::TrashParsingName)));
    EXPECT_EQ(waitForFile(trace), "trash:///\n");

    // A Control Panel entry starts its own application, with no document for its field codes.
    const QString started = testFolder("panel") + "started";
    const QString program = testFolder("panel") + "settings tool";
    // The script records its argument count and its arguments as "count:args", using the same
    // part-then-rename step so the file appears whole.
    writeBytes(program, "#!/bin/sh\necho \"$#:$*\" > \"" + started.toUtf8() + ".part\"\nmv \"" + started.toUtf8()
                            + ".part\" \"" + started.toUtf8() + "\"\n", true);
    const QString entry = testFolder("panel") + "tool.desktop";
    // The Exec line ends in %U. The expected "1:--page=net" shows that the field code is dropped,
    // leaving only the fixed option.
    writeBytes(entry, "[Desktop Entry]\nType=Application\nName=Tool\nExec=\"" + program.toUtf8() + "\" --page=net %U\n");
    const platform::ItemIdList panel = ShellNamespace::parse(ShellNamespace::ControlPanelParsingName);
    EXPECT_TRUE(OpenItemByIdList(0, panel.appended(ItemKind::PanelEntry, platform::EncodeFileName(entry))));
    EXPECT_EQ(waitForFile(started), "1:--page=net\n");
    // A panel entry whose desktop file does not exist cannot be started, so the call returns
    // false.
    EXPECT_FALSE(OpenItemByIdList(0, panel.appended(ItemKind::PanelEntry, "/no/such/entry.desktop")));
}
