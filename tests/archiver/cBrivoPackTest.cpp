// The archiver object: which libraries it finds, which files it takes for archives and what it
// tells the user when it cannot, where its windows open, and what it keeps.
#include "archiver/cBrivoPack.h"
#include "archiver/engine/ArchiverSettings.h"
#include "archiver/engine/ArchiverState.h"
#include "archiver/fArcMain.h"
#include "common/mmFile.h"
#include "platform/prompt/SystemMessageBox.h"
#include "tests/archiver/BrowserFixture.h"
#include "tests/support/ScriptedPrompt.h"

#include <QFileInfo>
#include <QGuiApplication>

using namespace duopane::test;
using platform::QuestionKind;

namespace {

using namespace ArchiverKind;

// One row of the CanOpenArchive table: the enabled mask to set, whether messages are allowed, and
// the result, kind and box expected. The test takes its name from the name field.
struct OpenCase {
    const char* name;
    const char* file;       // made as a ZIP, a tar.gz or plain text by its name
    // Written into enabledMask before the call. -1 turns every library on, ~Zip turns on every one
    // but the ZIP unpacker, and Packers turns on only the packers, so nothing is left that can
    // unpack.
    qint32 enabled;
    // Passed as the third argument. The rows show that it controls whether the not-installed box
    // appears, but not the unreadable box, which also shows when it is false.
    bool bMsg;
    bool result;
    // The kind expected in the out-parameter. Rows that fail expect 0, the value it holds before
    // the call.
    qint32 mode;
    const char* box;        // the text of the box shown; null for none
};

const char* const notInstalled = "The necessary archiver library is not properly installed.\r\nOr, the user turned off the use of that library."
                                 "\r\n\r\nCheck the configuration or install Duopane again.";
const char* const unreadable = "The necessary archiver library is properly installed.\r\nBut it can not be opened by Duopane.\r\n\r\n"
                               "It might be corrupted archive.\r\nIt will be tried by external program !!!";

// Rows cover detection by the last extension in any case, detection by content when there is no
// extension, names whose extension maps to ZipNamed, turned-off libraries with and without
// messages, and files whose name says archive but whose content does not.
const OpenCase openCases[] = {
    {"zip_any_case", "x.ZiP", -1, false, true, Zip, nullptr},
    {"tar_gz_by_last_extension", "x.tar.gz", -1, false, true, Tar, nullptr},
    {"zip_turned_off_with_message", "x.zip", ~Zip, true, false, 0, notInstalled},
    {"zip_turned_off_silent", "x.zip", ~Zip, false, false, 0, nullptr},
    {"no_unpacker_at_all", "x.zip", Packers, true, false, 0, nullptr},
    {"invalid_zip_always_told", "bad.zip", -1, false, false, 0, unreadable},
    {"not_an_archive_name", "x.txt", -1, true, false, 0, nullptr},
    {"empty_name", "", -1, true, false, 0, nullptr},
    {"tarball_without_extension_by_content", "tarball", -1, false, true, Tar, nullptr},
    {"zip_without_extension_by_content", "zipped", -1, false, true, Zip, nullptr},
    {"zip_named_jar", "x.jar", -1, false, true, ZipNamed, nullptr},
    {"jar_turned_off_silent", "x.jar", ~ZipNamed, false, false, 0, nullptr},
    {"text_named_iso_told", "text.iso", -1, false, false, 0, unreadable},
    {"text_without_extension_no_window", "notes", -1, true, false, 0, nullptr},
};

class CanOpenTest : public BrowserFixture, public ::testing::WithParamInterface<OpenCase> {};

class BrivoPackTest : public BrowserFixture {};

} // namespace

TEST_P(CanOpenTest, DetectsByExtensionAndChecksWithTheDriver)
{
    const OpenCase& c = GetParam();
    // Every file the table names is made on each run, so each row finds its file whatever the
    // other rows check.
    writeFile(QStringLiteral("src/a.txt"), "alpha\n");
    run(QStringLiteral("zip"), {QStringLiteral("-q"), QStringLiteral("../x.ZiP"), QStringLiteral("a.txt")}, path(QStringLiteral("src")));
    // One archive serves under several names: x.zip, the extensionless zipped and x.jar are byte
    // copies of x.ZiP, and tarball is a copy of x.tar.gz.
    QFile::copy(path(QStringLiteral("x.ZiP")), path(QStringLiteral("x.zip")));
    run(QStringLiteral("tar"), {QStringLiteral("-czf"), QStringLiteral("../x.tar.gz"), QStringLiteral("a.txt")}, path(QStringLiteral("src")));
    writeFile(QStringLiteral("bad.zip"), "this is no zip archive");
    writeFile(QStringLiteral("x.txt"), "text");
    QFile::copy(path(QStringLiteral("x.tar.gz")), path(QStringLiteral("tarball")));
    QFile::copy(path(QStringLiteral("x.zip")), path(QStringLiteral("zipped")));
    QFile::copy(path(QStringLiteral("x.zip")), path(QStringLiteral("x.jar")));
    // 4000 copies of a 13-byte line make a 52000-byte text file whose name says ISO.
    writeFile(QStringLiteral("text.iso"), QByteArray("not an image\n").repeated(4000));
    writeFile(QStringLiteral("notes"), "just some notes\n");
    TheArchiverState().enabledMask = c.enabled;
    // An empty name in the table is passed as a null string, not as the fixture's own folder.
    const QString file = *c.file ? path(QString::fromLatin1(c.file)) : QString();
    // The box is registered before the call so the scripted prompt can answer it with IDOK. A row
    // without a box registers nothing, and any box shown anyway makes asked() non-empty.
    if (c.box)
        prompt().expect(QuestionKind::SystemMessageBox, QString::fromLatin1(c.box), platform::IDOK);
    qint32 mode = 0;
    EXPECT_EQ(pack->CanOpenArchive(file, &mode, c.bMsg), c.result);
    EXPECT_EQ(mode, c.mode);
    EXPECT_TRUE(prompt().allAnswered());
    EXPECT_EQ(prompt().asked().size(), c.box ? 1 : 0);
    if (c.box) {
        // The title quotes the file name exactly as it is in the row, so for bad.zip it begins
        // Open 'bad.zip' and ends in fixed text.
        EXPECT_EQ(prompt().asked().first().title, QStringLiteral("Open '") + QString::fromLatin1(c.file) + QStringLiteral("' by Duopane"));
        // Masking with 0xF0 keeps only the icon field of the style, so the button bits do not
        // affect the check.
        EXPECT_EQ(prompt().asked().first().style & 0xF0, platform::MB_ICONINFORMATION);
    }
}

// Each instance is named after its row's name field.
INSTANTIATE_TEST_SUITE_P(Cases, CanOpenTest, ::testing::ValuesIn(openCases),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BrivoPackNames, EveryArchiveNameHasTheKindOfItsLastExtension)
{
    // A name and the kind expected from it; 0 means not an archive.
    const struct {
        const char* name;
        qint32 kind;
    } cases[] = {
        {"a.ZIP", Zip}, {"a.arj", Arj}, {"a.Rar", Rar}, {"a.lzh", Lha}, {"a.cab", Cab}, {"a.ace", Ace},
        {"a.tar", Tar}, {"a.tgz", Tar}, {"a.tar.bz2", Tar}, {"a.tar.gz", Tar}, {"a.Z", Tar},
        {"readme.txt", 0}, {"/home/dir.zip/readme", 0}, {"zip", 0}, {"", 0},
        {"a.7z", SevenZip}, {"a.tar.xz", Xz}, {"a.txz", Xz}, {"a.lzma", Xz}, {"a.tar.zst", Zstd}, {"a.tzst", Zstd},
        {"a.tar.lz4", Lz4}, {"a.tar.lz", Lzip}, {"a.ISO", Iso}, {"a.cpio", Cpio}, {"a.deb", Ar}, {"a.rpm", Rpm},
        {"a.xar", Xar}, {"a.jar", ZipNamed}, {"a.whl", ZipNamed}, {"a.epub", ZipNamed}, {"a.docx", ZipNamed},
        {"a.odt", ZipNamed}, {"a.apk", ZipNamed},
    };
    // Matching ignores case, as in a.ZIP, a.Rar and a.ISO, and looks only at the final path
    // component. So /home/dir.zip/readme and a bare zip with no dot both give 0, while a.tar.bz2
    // and a.Z both give Tar.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(cBrivoPack::KindOfName(QString::fromLatin1(c.name)), c.kind);
        // The panel hands the archiver exactly the names it has a kind for.
        EXPECT_EQ(mmFile::IsArchiveName(QString::fromLatin1(c.name)), c.kind != 0);
    }
}

// The fixture's pack finds every library: ten named versions, none of them empty. The available
// mask holds exactly the packer and unpacker bits.
TEST_F(BrivoPackTest, FindsEveryLibraryWithItsVersion)
{
    const ArchiverState& state = TheArchiverState();
    EXPECT_EQ(state.availableMask, Packers | Unpackers);
    EXPECT_EQ(state.libraryVersions.size(), 10);
    for (auto it = state.libraryVersions.cbegin(); it != state.libraryVersions.cend(); ++it)
        EXPECT_FALSE(it.value().isEmpty()) << qPrintable(it.key());
    // Creating needs a packer that is both enabled and available. Enabling only unpackers turns it
    // off, and so does leaving everything enabled while making only unpackers available.
    EXPECT_TRUE(pack->CanCreateArchive());
    TheArchiverState().enabledMask = Unpackers;
    EXPECT_FALSE(pack->CanCreateArchive());
    // Re-enabling everything here leaves the availability mask as the only thing the last check
    // depends on.
    TheArchiverState().enabledMask = -1;
    TheArchiverState().availableMask = Unpackers;
    EXPECT_FALSE(pack->CanCreateArchive());
}

TEST_F(BrivoPackTest, OpensInsideTheParentAndKeepsTheArchive)
{
    // An empty archive path fails and leaves no override cursor behind.
    EXPECT_FALSE(pack->OpenArchive(QString(), QString()));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    const QString archive = makeArchive(archiveKinds().first(), {{"a.txt", "alpha\n"}});
    QWidget parent;
    parent.resize(1000, 800);
    parent.show();
    // Opened over a 1000 by 800 parent, the window becomes its child at 600 by 480.
    ASSERT_TRUE(pack->OpenArchive(archive, QString(), &parent));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    fArcMain* window = fArcMain::Instance();
    EXPECT_EQ(window->parentWidget(), &parent);
    EXPECT_EQ(window->size(), QSize(600, 480));
    const ArchiverState& state = TheArchiverState();
    EXPECT_EQ(state.currentArchive, archive);
    // The current folder is the archive's own folder with a trailing slash.
    EXPECT_EQ(state.currentFolder, QFileInfo(archive).path() + u'/');
    EXPECT_EQ(state.currentKind, Zip);
    // After a successful open the archiver reports itself busy.
    EXPECT_TRUE(pack->IsBusy());
    // A damaged archive is not opened, and tells the caller to try otherwise.
    writeFile(QStringLiteral("damaged.zip"), "PK\x03\x04 but nothing else");
    // This short file is expected to raise a box containing corrupted archive, answered with IDOK.
    // The open fails and the cursor is still restored.
    prompt().expect(QuestionKind::SystemMessageBox, QStringLiteral("corrupted archive"), platform::IDOK);
    EXPECT_FALSE(pack->OpenArchive(path(QStringLiteral("damaged.zip")), path(QStringLiteral("somewhere/"))));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(BrivoPackTest, CreateArchiveOpensThePackingDialogAndAnswersFalse)
{
    // With an empty source folder the call fails at once and no dialog is asked.
    EXPECT_FALSE(pack->CreateArchive(path(QStringLiteral("new.zip")), QString(), QStringLiteral("a.txt\r\n")));
    EXPECT_TRUE(prompt().asked().isEmpty());
    // The dialog opens on the archive, folder and list handed in.
    writeFile(QStringLiteral("src/a.txt"), "alpha\n");
    ArchiverState seen;
    // The handler copies the archiver state while the modal Compress dialog is open, which is how
    // the test sees what the dialog was given. Answering 0 makes CreateArchive return false.
    prompt().expect(QuestionKind::Modal, QStringLiteral("Compress"), [&seen](const platform::Question&) {
        seen = TheArchiverState();
        return platform::Answer {0, {}};
    });
    EXPECT_FALSE(pack->CreateArchive(path(QStringLiteral("new.zip")), path(QStringLiteral("src/")), QStringLiteral("a.txt\r\n")));
    EXPECT_TRUE(prompt().allAnswered());
    EXPECT_EQ(seen.currentArchive, path(QStringLiteral("new.zip")));
    EXPECT_EQ(seen.currentFolder, path(QStringLiteral("src/")));
    EXPECT_EQ(seen.currentFileList, QStringLiteral("a.txt\r\n"));
    // Configure also opens a modal dialog, answered here with 0 and with no text checked.
    prompt().expect(QuestionKind::Modal, QString(), 0);
    pack->Configure();
    EXPECT_TRUE(prompt().allAnswered());
}

TEST_F(BrivoPackTest, TempFolderIsMadeAndStaysWritable)
{
    // The folder name holds a space and does not exist yet. SetTempDir stores it with a trailing
    // slash and creates it as a writable folder.
    pack->SetTempDir(path(QStringLiteral("new temp")));
    EXPECT_EQ(TheArchiverState().tempFolder, path(QStringLiteral("new temp/")));
    const QFileInfo folder(path(QStringLiteral("new temp")));
    EXPECT_TRUE(folder.isDir());
    EXPECT_TRUE(folder.isWritable());
}

TEST_F(BrivoPackTest, DestructionSavesTheMask)
{
    // The destructor writes enabledMask to the settings, and a fresh cBrivoPack loads it back,
    // replacing the -1 set just before.
    TheArchiverState().enabledMask = Zip | PackZip;
    pack.reset();
    EXPECT_EQ(ArchiverSettings::LoadEnabledMask(), Zip | PackZip);
    TheArchiverState().enabledMask = -1;
    pack = std::make_unique<cBrivoPack>();
    EXPECT_EQ(TheArchiverState().enabledMask, Zip | PackZip);
}
