// The Compress Files dialog driven like a user would, packing real trees that the standard tools
// read back.
#include "archiver/engine/ArchiverState.h"
#include "archiver/engine/mZip.h"
#include "archiver/fArcPack.h"
#include "archiver/fArcPassword.h"
#include "archiver/fSelect.h"
#include "folderbrowser/BrivoFolderBrowser.h"
#include "platform/browser/BrowserControl.h"
#include "platform/browser/ShellFolderView.h"
#include "platform/prompt/SystemMessageBox.h"

#include "tests/archiver/ArchiveFixture.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/TestEnvironment.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <sys/mount.h>
#include <zip.h>

using namespace duopane::test;
using platform::QuestionKind;

namespace {

const QString Password = QStringLiteral("pack-s3cret");
const QString Items = QStringLiteral("docs\r\nreadme.txt\r\nempty.dat\r\n");

// Looks up a named descendant of the window. A missing widget is recorded as a non-fatal failure
// that prints its name, so the test keeps running, and null is returned to the caller.
template <typename T> T* child(QWidget& window, const QString& name)
{
    T* found = window.findChild<T*>(name);
    EXPECT_NE(found, nullptr) << qPrintable(name);
    return found;
}

QComboBox* combo(QWidget& w, const char* name) { return child<QComboBox>(w, QLatin1String(name)); }
// The option boxes are named chkArc_0 to chkArc_4. The index here is the same bit position used by
// Combination::options and by the enabled-option masks below.
QCheckBox* chkArc(QWidget& w, int i) { return child<QCheckBox>(w, QStringLiteral("chkArc_%1").arg(i)); }

// The user picks an entry of a list with the mouse.
void choose(QComboBox* box, int index)
{
    // setCurrentIndex on its own emits only the index-change signals. Emitting activated as well
    // imitates a mouse pick, so any dialog handler tied to activated runs too.
    box->setCurrentIndex(index);
    emit box->activated(index);
}

// Answers the password window the way a user types and presses OK (or Cancel).
void expectPasswordWindow(const QString& typed)
{
    // Queues an expected modal titled Password on the scripted prompt. When the dialog opens its
    // password window, this handler fills txtPassword and clicks OK, or clicks Cancel when the
    // typed text is empty.
    prompt().expect(QuestionKind::Modal, QStringLiteral("Password"), [typed](const platform::Question& q) {
        auto* window = qobject_cast<fArcPassword*>(q.window);
        EXPECT_NE(window, nullptr);
        // A window of another type gets an empty Answer, and no widget is touched.
        if (!window)
            return platform::Answer {};
        window->findChild<QLineEdit*>(QStringLiteral("txtPassword"))->setText(typed);
        window->findChild<QPushButton*>(typed.isEmpty() ? QStringLiteral("cmdCancel") : QStringLiteral("cmdOK"))->click();
        // The answer code is whatever result the button click left on the window.
        return platform::Answer {window->result(), {}};
    });
}

// One full set of dialog choices for a single pack run. It is also printed in traces so a failing
// run can be identified.
struct Combination {
    qint32 packer;
    int action;   // index in cmbAction: add, update, freshen, move
    int level;    // index in cmbLevel: high, medium, low
    // Example: 9 is 0b01001, meaning recurse (bit 0) plus system/hidden files (bit 3).
    int options;  // bit i = chkArc(i)
    bool has(int i) const { return options & (1 << i); }
    QString text() const
    {
        // Options are printed as five zero-padded binary digits, so 9 shows as 01001.
        return QStringLiteral("packer %1 action %2 level %3 options %4").arg(packer).arg(action).arg(level).arg(options, 5, 2, QLatin1Char('0'));
    }
};

class PackDialogTest : public ArchiveFixture {
protected:
    // Each test starts from a fresh archiver state with every packer and unpacker available. The
    // temporary folder lives under the fixture root.
    void SetUp() override
    {
        ArchiveFixture::SetUp();
        ArchiverState& state = TheArchiverState();
        // Copy of the global state, written back in TearDown so that no test leaks choices into
        // the next one.
        m_saved = state;
        state = ArchiverState {};
        state.availableMask = ArchiverKind::Packers | ArchiverKind::Unpackers;
        state.tempFolder = path(QStringLiteral("tmp/"));
        QDir().mkpath(state.tempFolder);
    }
    void TearDown() override
    {
        // Any prompt expectation that was queued but never triggered fails the test here.
        EXPECT_TRUE(prompt().allAnswered());
        TheArchiverState() = m_saved;
        ArchiveFixture::TearDown();
    }
    // The base folder is given with a trailing slash. List entries are names relative to it,
    // separated by CRLF.
    void setState(const QString& archive, const QString& base, const QString& list)
    {
        ArchiverState& state = TheArchiverState();
        state.currentArchive = archive;
        state.currentFolder = base;
        state.currentFileList = list;
    }
    // Opens the dialog on the state, makes the choices and presses OK.
    bool packWithDialog(const Combination& c)
    {
        // The dialog reads the archiver state when it is constructed, so setState must be called
        // before this line.
        fArcPack dialog;
        QComboBox* packer = combo(dialog, "cmbPacker");
        // Packer entries carry their ArchiverKind as item data, so findData maps a kind to its
        // row.
        choose(packer, packer->findData(c.packer));
        choose(combo(dialog, "cmbAction"), c.action);
        // LHA and CAB disable the level box, so their level is left as the dialog set it.
        if (combo(dialog, "cmbLevel")->isEnabled())
            choose(combo(dialog, "cmbLevel"), c.level);
        // All five boxes are set, including disabled ones. setChecked still changes a disabled
        // box, which is why has(i) must only be set for bits the packer allows.
        for (int i = 0; i < 5; ++i)
            chkArc(dialog, i)->setChecked(c.has(i));
        // ZIP asks for its password through the fArcPassword window. 7z asks through an InputBox,
        // answered with code 1 and the password text. Both expectations must be queued before OK
        // is clicked.
        if (c.packer == ArchiverKind::PackZip && c.has(2))
            expectPasswordWindow(Password);
        // The 7z library asks through the prompt service as every archiver library does.
        if (c.packer == ArchiverKind::Pack7z && c.has(2))
            prompt().expect(QuestionKind::InputBox, QStringLiteral("pack.7z"), 1, Password);
        // The pack dialog's button is cmdOk, while the password window uses cmdOK.
        auto* ok = child<QPushButton>(dialog, QStringLiteral("cmdOk"));
        EXPECT_TRUE(ok->isEnabled()) << qPrintable(c.text());
        ok->click();
        // Success means the dialog no longer reports Canceled after OK.
        return !dialog.Canceled();
    }
    void makeTree(const QString& src)
    {
        makeSampleTree(src);
        // The dot file under docs gives the hidden-files option something to include or leave out.
        writeFile(src + QStringLiteral("/docs/.secret"), "hidden note");
    }
    // The files a packer takes for Items: the listed folder's own files, what is below its
    // subfolders only when recursing, dot files only when hidden files are included.
    QStringList expectedFiles(const QString& src, bool recurse, bool hidden)
    {
        // Example: docs/a.txt splits into 2 parts and is always kept. docs/img/a.png has 3 parts
        // and is dropped unless recursing. docs/.secret is dropped unless hidden files are
        // included.
        QStringList out;
        for (const QString& f : filesBelow(path(src))) {
            const QStringList parts = f.split(QLatin1Char('/'));
            if ((parts.size() > 2 && !recurse) || (!hidden && parts.last().startsWith(QLatin1Char('.'))))
                continue;
            out << f;
        }
        return out;
    }
    void readBack(const Combination& c, const QString& archive, const QString& out)
    {
        // Each format is first checked for integrity by a standard tool, then extracted into out.
        // A nonzero exit stops the test and prints the tool's output.
        QDir().mkpath(path(out));
        QByteArray text;
        if (c.packer == ArchiverKind::PackZip) {
            QStringList args {QStringLiteral("-xf"), path(archive), QStringLiteral("-C"), path(out)};
            QStringList test {QStringLiteral("-tq"), path(archive)};
            if (c.has(2)) {
                args << QStringLiteral("--passphrase") << Password;
                // The two prepends put -P before the password, giving unzip "-P <password> -tq
                // <archive>".
                test.prepend(Password);
                test.prepend(QStringLiteral("-P"));
            }
            ASSERT_EQ(run(QStringLiteral("unzip"), test, {}, &text), 0) << text.constData();
            ASSERT_EQ(run(QStringLiteral("bsdtar"), args, {}, &text), 0) << text.constData();
        } else if (c.packer == ArchiverKind::PackLha) {
            ASSERT_EQ(run(QStringLiteral("lhasa"), {QStringLiteral("t"), path(archive)}, {}, &text), 0) << text.constData();
            // lhasa extracts into its working directory, so out is passed as the directory to run
            // in.
            ASSERT_EQ(run(QStringLiteral("lhasa"), {QStringLiteral("xf"), path(archive)}, path(out), &text), 0) << text.constData();
        } else if (c.packer == ArchiverKind::PackCab) {
            // cabextract only extracts; a bad cabinet shows up as a nonzero exit.
            ASSERT_EQ(run(QStringLiteral("cabextract"), {QStringLiteral("-q"), QStringLiteral("-d"), path(out), path(archive)}, {}, &text), 0)
                << text.constData();
        } else {
            readBackWithItsTool(c, archive, out);
        }
    }
    // 7z t, xz -t, zstd -t; then bsdtar unpacks, or the 7z program when there is a password.
    void readBackWithItsTool(const Combination& c, const QString& archive, const QString& out)
    {
        QByteArray text;
        // Only 7z runs with option bit 2 carry a password. The other non-ZIP packers have that bit
        // disabled.
        const QString password = c.packer == ArchiverKind::Pack7z && c.has(2) ? QStringLiteral(" -p") + Password : QString();
        const QString test = c.packer == ArchiverKind::Pack7z ? QStringLiteral("7z t") + password
            : c.packer == ArchiverKind::PackTarXz            ? QStringLiteral("xz -t")
                                                             : QStringLiteral("zstd -q -t");
        // The test command is a single string, so it runs through sh -c. The archive path is
        // quoted because the fixture path may contain spaces.
        ASSERT_EQ(run(QStringLiteral("sh"), {QStringLiteral("-c"), test + QStringLiteral(" \"") + path(archive) + u'"'}, {}, &text), 0)
            << text.constData();
        // bsdtar unpacks tar.xz, tar.zst and unencrypted 7z archives. An encrypted 7z archive goes
        // to the 7z program together with its password.
        if (password.isEmpty())
            ASSERT_EQ(run(QStringLiteral("bsdtar"), {QStringLiteral("-xf"), path(archive), QStringLiteral("-C"), path(out)}, {}, &text), 0)
                << text.constData();
        else
            ASSERT_EQ(run(QStringLiteral("7z"), {QStringLiteral("x"), QStringLiteral("-y"), QStringLiteral("-p") + Password,
                          QStringLiteral("-o") + path(out), path(archive)}, {}, &text),
                0)
                << text.constData();
    }
    // Level 0 stores, the others deflate.
    void expectMethod(const QString& archive, bool stored)
    {
        // Only the entry for docs/a.txt is checked. endsWith matches it even when full-path names
        // put the base folder in front. The caller passes true for level index 2.
        int error = 0;
        zip_t* zip = zip_open(QFile::encodeName(path(archive)).constData(), ZIP_RDONLY, &error);
        ASSERT_NE(zip, nullptr);
        for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i) {
            zip_stat_t st;
            // Entries that cannot be stat'ed are skipped. If docs/a.txt is absent, nothing is
            // asserted here.
            if (zip_stat_index(zip, zip_uint64_t(i), 0, &st) == 0 && QByteArray(st.name).endsWith("docs/a.txt")) {
                EXPECT_EQ(st.comp_method, stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE) << st.name;
            }
        }
        zip_close(zip);
    }
    void checkCombination(const Combination& c, int serial);

    ArchiverState m_saved;
};

const char* extensionOf(qint32 packer)
{
    // Unknown kinds fall to the default and are treated as a cabinet file.
    switch (packer) {
    case ArchiverKind::PackZip: return "zip";
    case ArchiverKind::PackLha: return "lzh";
    case ArchiverKind::Pack7z: return "7z";
    case ArchiverKind::PackTarXz: return "tar.xz";
    case ArchiverKind::PackTarZst: return "tar.zst";
    default: return "cab";
    }
}

// The options each packer leaves enabled (bit i = chkArc(i)) and how many levels it offers.
int optionBitsOf(qint32 packer)
{
    // Example: 7z's 0b01101 allows recurse, password and hidden files. Only ZIP allows bits 1 and
    // 4.
    switch (packer) {
    case ArchiverKind::PackZip: return 0b11111;
    case ArchiverKind::PackLha: return 0b01001;
    case ArchiverKind::Pack7z: return 0b01101;
    case ArchiverKind::PackTarXz:
    case ArchiverKind::PackTarZst: return 0b01001;
    default: return 0b00001;
    }
}

int levelsOf(qint32 packer)
{
    // LHA and CAB get a single level; the level box is disabled for them.
    return packer == ArchiverKind::PackLha || packer == ArchiverKind::PackCab ? 1 : 3;
}

void PackDialogTest::checkCombination(const Combination& c, int serial)
{
    SCOPED_TRACE(c.text().toStdString());
    // Every combination gets its own folder, c1, c2 and so on, so trees and archives from earlier
    // runs cannot mix.
    const QString dir = QStringLiteral("c%1").arg(serial);
    const QString src = dir + QStringLiteral("/src");
    makeTree(src);
    const QString archive = dir + QStringLiteral("/out/pack.") + QLatin1String(extensionOf(c.packer));
    QDir().mkpath(path(dir + QStringLiteral("/out")));
    const bool zip = c.packer == ArchiverKind::PackZip;
    const bool recurse = c.has(0);
    // CAB runs count hidden files as packed even though its bit 3 is disabled.
    const bool hidden = c.packer == ArchiverKind::PackCab || c.has(3);
    // Action indices: 1 is update, 2 is freshen.
    const bool freshenOrUpdate = c.action == 1 || c.action == 2;
    // Update and freshen need an archive to exist first. It is made with Add and the same options,
    // holding an older readme. The readme is then rewritten with a newer time, so the second run
    // must replace it.
    if (freshenOrUpdate) {
        // An older archive to bring up to date: an old readme, no new.txt yet.
        writeFile(src + QStringLiteral("/readme.txt"), "old readme", QDateTime(QDate(2001, 1, 1), QTime(10, 0)));
        setState(path(archive), path(src + QStringLiteral("/")), Items);
        ASSERT_TRUE(packWithDialog({c.packer, 0, c.level, c.options}));
        ASSERT_TRUE(exists(archive));
        writeFile(src + QStringLiteral("/readme.txt"), "new readme", QDateTime(QDate(2005, 5, 5), QTime(10, 0)));
    }
    // new.txt sits directly in docs, so expectedFiles keeps it even without recursion. Freshen
    // does not add files the archive lacks, so the freshen case removes it from the expected list.
    writeFile(src + QStringLiteral("/docs/new.txt"), "new file", QDateTime(QDate(2005, 5, 5), QTime(10, 0)));
    QStringList expected = expectedFiles(src, recurse, hidden);
    if (c.action == 2)
        expected.removeOne(QStringLiteral("docs/new.txt"));
    // The source contents are recorded before packing, because a move deletes what it packs.
    QMap<QString, QByteArray> content;
    for (const QString& f : filesBelow(path(src)))
        content.insert(f, readFile(src + QLatin1Char('/') + f));

    setState(path(archive), path(src + QStringLiteral("/")), Items);
    ASSERT_TRUE(packWithDialog(c));
    EXPECT_EQ(TheArchiverState().currentArchive, path(archive));
    EXPECT_TRUE(prompt().allAnswered());

    const QString out = dir + QStringLiteral("/x");
    readBack(c, archive, out);
    // Full-path names (ZIP only) keep the base folder below the root.
    const QString root = zip && c.has(1) ? out + path(src) : out;
    // The whole list is compared, so a file packed by mistake fails the test just as a missing one
    // does.
    EXPECT_EQ(filesBelow(path(root)), expected);
    for (const QString& f : expected)
        EXPECT_EQ(readFile(root + QLatin1Char('/') + f), content.value(f)) << qPrintable(f);
    // The compression method is checked only for unencrypted ZIP archives.
    if (zip && !c.has(2))
        expectMethod(archive, c.level == 2);
    if (c.action == 3) {
        // Moved: what was packed is gone, the rest is still there.
        for (const QString& f : content.keys())
            EXPECT_EQ(exists(src + QLatin1Char('/') + f), !expected.contains(f)) << qPrintable(f);
    } else {
        // Every other action leaves the source tree exactly as it was.
        EXPECT_EQ(filesBelow(path(src)), content.keys());
    }
}

struct PackerAction {
    qint32 packer;
    int action;
};

class PackCombinationTest : public PackDialogTest, public ::testing::WithParamInterface<PackerAction> {};

// Every action, level and option the dialog offers for the packer.
TEST_P(PackCombinationTest, EveryChoicePacksWhatTheToolsReadBack)
{
    const auto [packer, action] = GetParam();
    const int optionBits = optionBitsOf(packer);
    const int levels = levelsOf(packer);
    int serial = 0;
    // Every option mask from 0 to 31 is tried, skipping masks with bits the packer disables.
    // Example: LHA (0b01001, one level) yields masks 0, 1, 8 and 9, so 4 runs. ZIP yields 32 masks
    // × 3 levels, so 96 runs.
    for (int level = 0; level < levels; ++level)
        for (int options = 0; options < 32; ++options)
            if ((options & ~optionBits) == 0)
                checkCombination({packer, action, levels > 1 ? level : 1, options}, ++serial);
}

// Only ZIP and LHA run all four actions. The other packers run Add only, matching the disabled
// action box checked in ChoosingAPackerSetsItsControlsAndExtension.
INSTANTIATE_TEST_SUITE_P(Packers, PackCombinationTest,
    ::testing::Values(PackerAction {ArchiverKind::PackZip, 0}, PackerAction {ArchiverKind::PackZip, 1},
        PackerAction {ArchiverKind::PackZip, 2}, PackerAction {ArchiverKind::PackZip, 3},
        PackerAction {ArchiverKind::PackLha, 0}, PackerAction {ArchiverKind::PackLha, 1},
        PackerAction {ArchiverKind::PackLha, 2}, PackerAction {ArchiverKind::PackLha, 3},
        PackerAction {ArchiverKind::PackCab, 0}, PackerAction {ArchiverKind::Pack7z, 0},
        PackerAction {ArchiverKind::PackTarXz, 0}, PackerAction {ArchiverKind::PackTarZst, 0}),
    [](const ::testing::TestParamInfo<PackerAction>& info) {
        std::string name = std::string(extensionOf(info.param.packer)) + "_action" + std::to_string(info.param.action);
        // Example: "tar.xz_action0" becomes "tar_xz_action0", since test names may not contain
        // dots.
        std::replace(name.begin(), name.end(), '.', '_');
        return name;
    });

class PackDialogChoicesTest : public PackDialogTest {
protected:
    // Every choice test starts with the sample tree in src and an empty out folder. It targets
    // out/pack.zip with Items as the list.
    void SetUp() override
    {
        PackDialogTest::SetUp();
        makeTree(QStringLiteral("src"));
        QDir().mkpath(path(QStringLiteral("out")));
        setState(path(QStringLiteral("out/pack.zip")), path(QStringLiteral("src/")), Items);
    }
    QStringList shownItems(fArcPack& dialog)
    {
        QStringList items;
        // The list shows absolute paths, formed from the base folder plus each item name.
        auto* list = child<QListWidget>(dialog, QStringLiteral("lstArcList"));
        for (int i = 0; i < list->count(); ++i)
            items << list->item(i)->text();
        return items;
    }
};

TEST_F(PackDialogChoicesTest, OpensWithTheDefaultsAndTheirCommands)
{
    fArcPack dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Compress Files"));
    EXPECT_EQ(combo(dialog, "cmbPacker")->count(), 6);
    EXPECT_EQ(combo(dialog, "cmbPacker")->currentText(), QStringLiteral("Zip"));
    EXPECT_EQ(combo(dialog, "cmbAction")->currentText(), QStringLiteral("Add Files (add/replace)"));
    EXPECT_EQ(combo(dialog, "cmbLevel")->currentText(), QStringLiteral("Medium Level"));
    const QStringList captions {"Recurse &Folders", "Save &Extra Folder Info", "Use &Password",
        "Include &System/Hidden Files", "Display Full Message"};
    const bool checked[] = {true, false, false, true, true};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(chkArc(dialog, i)->text(), captions[i]);
        EXPECT_EQ(chkArc(dialog, i)->isChecked(), checked[i]) << i;
    }
    EXPECT_EQ(child<QLineEdit>(dialog, QStringLiteral("txtArcFile"))->text(), path(QStringLiteral("out/pack.zip")));
    EXPECT_TRUE(child<QPushButton>(dialog, QStringLiteral("cmdOk"))->isEnabled());
    EXPECT_NE(child<QPushButton>(dialog, QStringLiteral("cmdArcList")), nullptr);
    EXPECT_NE(child<QPushButton>(dialog, QStringLiteral("cmdArcFile")), nullptr);
    // Before OK is pressed, the dialog reports Canceled.
    EXPECT_TRUE(dialog.Canceled());
    // A folder with recursion, system files and full messages at medium level.
    EXPECT_EQ(dialog.ZipCommand(), QStringLiteral("a -r -s -v -l6"));
    mZip::Command command;
    ASSERT_EQ(mZip::ParseCommand(dialog.ZipCommand(), command), mZip::CommandError::None);
    // Without the extra-folder-info box, names are relative to the base folder. The listed folder
    // becomes a wildcard below it.
    EXPECT_EQ(mZip::PackNames(command, path(QStringLiteral("src/")), QStringLiteral("docs")),
        QStringList {QStringLiteral("docs/*.*")});
    chkArc(dialog, 1)->setChecked(true);
    choose(combo(dialog, "cmbAction"), 3);
    choose(combo(dialog, "cmbLevel"), 0);
    // Checking box 1 adds -d, choosing move turns a into m, and choosing the high level turns -l6
    // into -l9.
    EXPECT_EQ(dialog.ZipCommand(), QStringLiteral("m -r -d -s -v -l9"));
    ASSERT_EQ(mZip::ParseCommand(dialog.ZipCommand(), command), mZip::CommandError::None);
    // With -d, the pack names become absolute paths below the base folder.
    EXPECT_EQ(mZip::PackNames(command, path(QStringLiteral("src/")), QStringLiteral("docs")),
        QStringList {path(QStringLiteral("src/docs/*.*"))});
    // The same choices also produce matching LHA and CAB command strings.
    EXPECT_EQ(dialog.LhaCommand(), QStringLiteral("m -r2 -a1 -x1 "));
    EXPECT_EQ(dialog.CabCommand(), QStringLiteral("-a -mz -k -r "));
}

TEST_F(PackDialogChoicesTest, ChoosingAPackerSetsItsControlsAndExtension)
{
    struct Case {
        const char* packer;
        const char* path;
        bool action, level;
        int enabledOptions;
    };
    // The list starts with Cab so the first pick changes packer away from Zip. Zip appears twice
    // to check returning to it after the tar entries.
    const Case cases[] = {
        {"Cab", "d:\\a\\pack.cab", false, false, 0b00001},
        {"Lha", "d:\\a\\pack.lzh", true, false, 0b01001},
        {"Zip", "d:\\a\\pack.zip", true, true, 0b11111},
        {"7z", "d:\\a\\pack.7z", false, true, 0b01101},
        {"Tar.xz", "d:\\a\\pack.tar.xz", false, true, 0b01001},
        {"Tar.zst", "d:\\a\\pack.tar.zst", false, true, 0b01001},
        {"Zip", "d:\\a\\pack.zip", true, true, 0b11111},
    };
    fArcPack dialog;
    auto* text = child<QLineEdit>(dialog, QStringLiteral("txtArcFile"));
    text->setText(QStringLiteral("d:\\a\\pack.zip"));
    for (const Case& c : cases) {
        choose(combo(dialog, "cmbAction"), 2);
        QComboBox* packer = combo(dialog, "cmbPacker");
        choose(packer, packer->findText(QLatin1String(c.packer)));
        // Only the extension changes; the folder and its backslashes are kept.
        EXPECT_EQ(text->text(), QLatin1String(c.path));
        EXPECT_EQ(packer->currentText(), QLatin1String(c.packer));
        EXPECT_EQ(combo(dialog, "cmbAction")->isEnabled(), c.action) << c.packer;
        EXPECT_EQ(combo(dialog, "cmbAction")->currentIndex(), 0) << c.packer;
        EXPECT_EQ(combo(dialog, "cmbLevel")->isEnabled(), c.level) << c.packer;
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(chkArc(dialog, i)->isEnabled(), bool(c.enabledOptions & (1 << i))) << c.packer << i;
        // d:\a\ is no folder here: nothing may be packed into it.
        EXPECT_FALSE(child<QPushButton>(dialog, QStringLiteral("cmdOk"))->isEnabled());
    }
}

TEST_F(PackDialogChoicesTest, TheTypedExtensionSelectsThePacker)
{
    struct Case {
        const char* name;
        const char* packer;
    };
    // Extensions match regardless of case. As expected here, .tar selects Lha and a name without
    // an extension selects Cab.
    const Case cases[] = {{"pack.LZH", "Lha"}, {"pack.tar", "Lha"}, {"pack.Cab", "Cab"}, {"pack", "Cab"}, {"pack.7Z", "7z"},
        {"pack.tar.xz", "Tar.xz"}, {"pack.tar.zst", "Tar.zst"}, {"pack.zIp", "Zip"}};
    fArcPack dialog;
    for (const Case& c : cases) {
        // No packer is chosen by hand; editing the archive text alone must switch the packer.
        child<QLineEdit>(dialog, QStringLiteral("txtArcFile"))->setText(path(QStringLiteral("out/")) + QLatin1String(c.name));
        EXPECT_EQ(combo(dialog, "cmbPacker")->currentText(), QLatin1String(c.packer)) << c.name;
    }
    // The controls follow the packer the extension chose.
    child<QLineEdit>(dialog, QStringLiteral("txtArcFile"))->setText(path(QStringLiteral("out/pack.lzh")));
    EXPECT_FALSE(combo(dialog, "cmbLevel")->isEnabled());
    EXPECT_FALSE(chkArc(dialog, 2)->isEnabled());
}

TEST_F(PackDialogChoicesTest, AnArchiveNeverPacksItself)
{
    // A real archive is made inside the source folder, so the list can name the archive itself.
    ASSERT_EQ(run(QStringLiteral("zip"), {QStringLiteral("-q"), path(QStringLiteral("src/pack.zip")), path(QStringLiteral("src/readme.txt"))}), 0);
    setState(path(QStringLiteral("src/pack.zip")), path(QStringLiteral("src/")),
        QStringLiteral("pack.zip\r\ndocs\r\nreadme.txt\r\npack.zip\r\n"));
    fArcPack dialog;
    EXPECT_EQ(shownItems(dialog), (QStringList {path(QStringLiteral("src/docs")), path(QStringLiteral("src/readme.txt"))}));
    child<QPushButton>(dialog, QStringLiteral("cmdOk"))->click();
    EXPECT_FALSE(dialog.Canceled());
    EXPECT_FALSE(zipMembers(QStringLiteral("src/pack.zip")).contains(QStringLiteral("pack.zip")));
    EXPECT_TRUE(zipMembers(QStringLiteral("src/pack.zip")).contains(QStringLiteral("docs/a.txt")));
    // The list stored back has both pack.zip entries removed and no trailing CRLF.
    EXPECT_EQ(TheArchiverState().currentFileList, QStringLiteral("docs\r\nreadme.txt"));

    // A file of the same name in another folder is not the archive: it is packed.
    writeFile(QStringLiteral("out/pack.zip"), "not the archive");
    setState(path(QStringLiteral("src/pack.zip")), path(QStringLiteral("out/")), QStringLiteral("pack.zip"));
    fArcPack other;
    EXPECT_EQ(shownItems(other), QStringList {path(QStringLiteral("out/pack.zip"))});
}

TEST_F(PackDialogChoicesTest, OkNeedsItemsTheBaseAndTheArchiveFolder)
{
    {
        fArcPack dialog;
        auto* ok = child<QPushButton>(dialog, QStringLiteral("cmdOk"));
        EXPECT_TRUE(ok->isEnabled());
        // A missing folder for the archive disables OK. Once the folder exists, any new name
        // inside it enables OK again.
        child<QLineEdit>(dialog, QStringLiteral("txtArcFile"))->setText(path(QStringLiteral("nowhere/pack.zip")));
        EXPECT_FALSE(ok->isEnabled());
        QDir().mkpath(path(QStringLiteral("nowhere")));
        child<QLineEdit>(dialog, QStringLiteral("txtArcFile"))->setText(path(QStringLiteral("nowhere/pack2.zip")));
        EXPECT_TRUE(ok->isEnabled());
    }
    // With a base folder that does not exist, the dialog clears the list while it is being
    // constructed. OK stays disabled, and clicking it packs nothing.
    setState(path(QStringLiteral("out/pack.zip")), path(QStringLiteral("gone/")), Items);
    fArcPack dialog;
    EXPECT_TRUE(TheArchiverState().currentFileList.isEmpty());
    EXPECT_TRUE(shownItems(dialog).isEmpty());
    auto* ok = child<QPushButton>(dialog, QStringLiteral("cmdOk"));
    EXPECT_FALSE(ok->isEnabled());
    ok->click();
    EXPECT_TRUE(dialog.Canceled());
    EXPECT_FALSE(exists(QStringLiteral("out/pack.zip")));
}

TEST_F(PackDialogChoicesTest, AddOnlyLocksThePackerAndTheArchive)
{
    fArcPack dialog;
    dialog.SetAddOnly(true);
    EXPECT_FALSE(combo(dialog, "cmbPacker")->isEnabled());
    EXPECT_FALSE(child<QLineEdit>(dialog, QStringLiteral("txtArcFile"))->isEnabled());
    EXPECT_FALSE(child<QPushButton>(dialog, QStringLiteral("cmdArcFile"))->isEnabled());
    EXPECT_TRUE(combo(dialog, "cmbAction")->isEnabled());
    child<QPushButton>(dialog, QStringLiteral("cmdOk"))->click();
    EXPECT_FALSE(dialog.Canceled());
    // The default recursion and hidden-files options show up as docs/img and docs/.secret. Folders
    // are stored as entries ending in a slash.
    EXPECT_EQ(zipMembers(QStringLiteral("out/pack.zip")), (QStringList {"docs/", "docs/.secret", "docs/a.txt", "docs/img/",
        "docs/img/a.png", "empty.dat", "readme.txt"}));
}

TEST_F(PackDialogChoicesTest, BrowseAsksForTheArchiveToCreate)
{
    fArcPack dialog;
    // Row 1 of the packer box is the one whose browse title is Create LHA File.
    choose(combo(dialog, "cmbPacker"), 1);
    prompt().expect(QuestionKind::SaveFile, QStringLiteral("Create LHA File"), [this](const platform::Question& q) {
        EXPECT_EQ(q.details.value(QStringLiteral("filter")).toString(), QStringLiteral("All Files (*.*);;LHA Files (*.lzh)"));
        // Filter index 2 selects the second filter, LHA Files.
        EXPECT_EQ(q.details.value(QStringLiteral("filterIndex")).toInt(), 2);
        EXPECT_EQ(q.details.value(QStringLiteral("folder")).toString(), path(QStringLiteral("out/pack.lzh")));
        return platform::Answer {1, path(QStringLiteral("out/chosen"))};
    });
    child<QPushButton>(dialog, QStringLiteral("cmdArcFile"))->click();
    EXPECT_EQ(child<QLineEdit>(dialog, QStringLiteral("txtArcFile"))->text(), path(QStringLiteral("out/chosen.lzh")));
    // An answer code of 2 must leave the archive text unchanged.
    prompt().expect(QuestionKind::SaveFile, QStringLiteral("Create LHA File"), 2);
    child<QPushButton>(dialog, QStringLiteral("cmdArcFile"))->click();
    EXPECT_EQ(child<QLineEdit>(dialog, QStringLiteral("txtArcFile"))->text(), path(QStringLiteral("out/chosen.lzh")));
}

TEST_F(PackDialogChoicesTest, CancelPacksNothing)
{
    fArcPack dialog;
    child<QPushButton>(dialog, QStringLiteral("cmdCancel"))->click();
    EXPECT_TRUE(dialog.Canceled());
    EXPECT_FALSE(exists(QStringLiteral("out/pack.zip")));
}

TEST_F(PackDialogChoicesTest, WithoutAPackerOkDoesNothing)
{
    TheArchiverState().availableMask = ArchiverKind::Unpackers;
    fArcPack dialog;
    // With only unpackers available, the packer box is empty, and OK neither packs nor ends as
    // accepted.
    EXPECT_EQ(combo(dialog, "cmbPacker")->count(), 0);
    child<QPushButton>(dialog, QStringLiteral("cmdOk"))->click();
    EXPECT_TRUE(dialog.Canceled());
    EXPECT_FALSE(exists(QStringLiteral("out/pack.zip")));
}

TEST_F(PackDialogChoicesTest, DriverFailuresShowTheirMessage)
{
    // An existing file that is not an LHA archive makes the LHA driver fail and show its message.
    writeFile(QStringLiteral("out/bad.lzh"), "this is no LHA archive at all");
    setState(path(QStringLiteral("out/bad.lzh")), path(QStringLiteral("src/")), Items);
    TheArchiverState().currentArchive = path(QStringLiteral("out/bad.lzh"));
    prompt().expect(QuestionKind::SystemMessageBox, QStringLiteral("LHA Message"), [](const platform::Question& q) {
        EXPECT_EQ(q.title, QStringLiteral("LHA Message"));
        EXPECT_FALSE(q.text.isEmpty());
        return platform::Answer {platform::IDOK, {}};
    });
    {
        fArcPack dialog;
        EXPECT_EQ(combo(dialog, "cmbPacker")->currentText(), QStringLiteral("Lha"));
        // The state is changed after construction. Keeping previous.zip after the failure shows
        // that a failed pack does not write its archive path into the state.
        TheArchiverState().currentArchive = QStringLiteral("previous.zip");
        child<QPushButton>(dialog, QStringLiteral("cmdOk"))->click();
    }
    EXPECT_EQ(TheArchiverState().currentArchive, QStringLiteral("previous.zip"));
    EXPECT_EQ(readFile(QStringLiteral("out/bad.lzh")), QByteArray("this is no LHA archive at all"));

    QString reason;
    // Mounting a tmpfs may need privileges, so the rest is skipped when the mount is refused.
    if (!mountTmpfs(QStringLiteral("ro"), QStringLiteral("1m"), &reason))
        GTEST_SKIP() << qPrintable(reason);
    // Remounting read-only makes writing the cabinet fail at the driver.
    ASSERT_EQ(::mount("none", QFile::encodeName(path(QStringLiteral("ro"))).constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);
    setState(path(QStringLiteral("ro/pack.cab")), path(QStringLiteral("src/")), Items);
    prompt().expect(QuestionKind::SystemMessageBox, QStringLiteral("CAB Message"), platform::IDOK);
    fArcPack dialog;
    child<QPushButton>(dialog, QStringLiteral("cmdOk"))->click();
    EXPECT_FALSE(exists(QStringLiteral("ro/pack.cab")));
    EXPECT_EQ(TheArchiverState().currentArchive, path(QStringLiteral("ro/pack.cab")));  // as it was
}

TEST_F(PackDialogChoicesTest, AFailedMoveKeepsTheSources)
{
    QString reason;
    if (!mountTmpfs(QStringLiteral("ro"), QStringLiteral("1m"), &reason))
        GTEST_SKIP() << qPrintable(reason);
    ASSERT_EQ(::mount("none", QFile::encodeName(path(QStringLiteral("ro"))).constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);
    const QStringList before = filesBelow(path(QStringLiteral("src")));
    struct Case {
        const char* archive;
        int packer;
        const char* title;
    };
    // ZIP (row 0) reports a failure under Compression Error, and LHA (row 1) under LHA Message.
    for (const Case& c : {Case {"ro/pack.zip", 0, "Compression Error"}, Case {"ro/pack.lzh", 1, "LHA Message"}}) {
        setState(path(QLatin1String(c.archive)), path(QStringLiteral("src/")), Items);
        fArcPack dialog;
        choose(combo(dialog, "cmbAction"), 3);
        prompt().expect(QuestionKind::SystemMessageBox, QLatin1String(c.title), platform::IDOK);
        child<QPushButton>(dialog, QStringLiteral("cmdOk"))->click();
        EXPECT_FALSE(exists(QLatin1String(c.archive)));
        // A move that could not write its archive must delete no source file.
        EXPECT_EQ(filesBelow(path(QStringLiteral("src"))), before) << c.archive;
    }
}

TEST_F(PackDialogChoicesTest, NothingToDoIsReported)
{
    fArcPack dialog;
    // Freshening an archive that does not exist has nothing to do, so the dialog warns instead of
    // packing.
    choose(combo(dialog, "cmbAction"), 2);  // freshen a new archive
    prompt().expect(QuestionKind::SystemMessageBox, QStringLiteral("Nothing To Do"), [](const platform::Question& q) {
        EXPECT_EQ(q.title, QStringLiteral("Compression Error"));
        EXPECT_EQ(q.style, platform::MB_OK | platform::MB_ICONWARNING);
        return platform::Answer {platform::IDOK, {}};
    });
    // The state is cleared after construction and must stay empty, since no archive was made.
    TheArchiverState().currentArchive.clear();
    child<QPushButton>(dialog, QStringLiteral("cmdOk"))->click();
    EXPECT_FALSE(exists(QStringLiteral("out/pack.zip")));
    EXPECT_TRUE(TheArchiverState().currentArchive.isEmpty());
}

// What the user sees: the dialog over a folder of a report's files.
TEST_F(PackDialogTest, Screenshot)
{
    const QString base = QDir::homePath() + QStringLiteral("/Documents/Quarterly report/");
    for (const char* name : {"chapters/intro.txt", "chapters/results.txt", "figures/sales.png", "report.odt", "notes.md"})
        writeFile(QDir(path(QString())).relativeFilePath(base + QLatin1String(name)), "content");
    setState(QDir::homePath() + QStringLiteral("/Documents/Quarterly report.zip"), base,
        QStringLiteral("chapters\r\nfigures\r\nreport.odt\r\nnotes.md\r\n"));
    fArcPack dialog;
    dialog.show();
    const QImage shot = dialog.grab().toImage();
    ASSERT_FALSE(shot.isNull());
    // grab returns device pixels, so the image is the widget size times the pixel ratio.
    EXPECT_EQ(shot.size(), dialog.size() * shot.devicePixelRatio());
    QDir().mkpath(buildDir() + QStringLiteral("/screenshots"));
    EXPECT_TRUE(shot.save(buildDir() + QStringLiteral("/screenshots/archive-pack.png")));
}

TEST_F(PackDialogChoicesTest, TheItemPickerChoosesTheBaseAndItems)
{
    qputenv("DUOPANE_NO_WEB_ENGINE", "1");
    fArcPack dialog;
    const QString docs = path(QStringLiteral("src/docs/"));
    // The user opens docs in the picker, selects two items there and presses OK.
    prompt().expect(QuestionKind::Modal, QStringLiteral("Select File or Folder"), [&](const platform::Question& q) {
        auto* picker = qobject_cast<fSelect*>(q.window);
        EXPECT_NE(picker, nullptr);
        if (!picker)
            return platform::Answer {};
        EXPECT_EQ(picker->Folder(), path(QStringLiteral("src/")));
        picker->show();
        picker->SetFolder(docs);
        platform::ShellFolderView& view = *picker->browser()->folderView();
        // Rows can be selected only once the browser has navigated and the folder model has
        // finished loading docs. Waits up to 10 seconds.
        EXPECT_TRUE(QTest::qWaitFor([&] {
            return picker->browser()->SelFolder_URL() == docs && !view.model().isLoading() && view.model().folderPath() == docs;
        }, 10000));
        for (const QString& name : {QStringLiteral("img"), QStringLiteral("a.txt")})
            view.setSelected(view.model().rowOfName(name), true);
        // FileList ends each entry with a newline, so two newlines mean both selections have
        // arrived.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !picker->FileList().isEmpty() && picker->FileList().count(QLatin1Char('\n')) == 2; }, 5000));
        picker->findChild<QPushButton*>(QStringLiteral("cmdOk"))->click();
        return platform::Answer {picker->result(), {}};
    });
    child<QPushButton>(dialog, QStringLiteral("cmdArcList"))->click();
    // The picker's folder becomes the new base. Items are shown with that base in front, as a.txt
    // then img.
    EXPECT_EQ(TheArchiverState().currentFolder, docs);
    EXPECT_EQ(shownItems(dialog), (QStringList {docs + QStringLiteral("a.txt"), docs + QStringLiteral("img")}));
    EXPECT_TRUE(child<QPushButton>(dialog, QStringLiteral("cmdOk"))->isEnabled());
    // Cancelling the picker changes nothing.
    prompt().expect(QuestionKind::Modal, QStringLiteral("Select File or Folder"), -1);
    child<QPushButton>(dialog, QStringLiteral("cmdArcList"))->click();
    EXPECT_EQ(TheArchiverState().currentFolder, docs);
    EXPECT_EQ(shownItems(dialog).size(), 2);
}

} // namespace
