// Every archiver library is found by its DLL name, loads, reports a version the archiver
// accepts and carries a file version; a missing library leaves its driver harmless.
#include "archiver/engine/cArchiverDriver.h"
#include "common/mmFileVersion.h"
#include "platform/archive/ArchiverLibrary.h"
#include "platform/prompt/SystemMessageBox.h"

#include "tests/support/ScriptedPrompt.h"

#include <gtest/gtest.h>

using platform::ArchiverLibrary;

namespace {

// One archiver library used as a test parameter: its DLL file, the prefix shared by its exported
// function names, and the lowest version its GetVersion must return.
struct Library {
    const char* file;
    const char* prefix;  // empty: no GetVersion of its own
    // Compared with EXPECT_GE against the prefixed GetVersion's result, so 0 accepts any
    // non-negative version.
    int lowest;
};

// One test instance per entry. The two entries with an empty prefix are only checked for loading
// and for a file version.
const Library libraries[] = {
    {"UnZip32.dll", "UnZip", 80}, {"UnRar32.dll", "Unrar", 0}, {"UnArj32j.dll", "Unarj", 12},
    {"UnLha32.dll", "Unlha", 87}, {"Cab32.dll", "Cab", 65}, {"Tar32.dll", "Tar", 53},
    {"InfoZip32.dll", "", 0}, {"UnAce.dll", "", 0},
};

class LibraryTest : public ::testing::TestWithParam<Library> {};

TEST_P(LibraryTest, LoadsWithAcceptedVersionAndVersionText)
{
    const Library& l = GetParam();
    // The name is upper-cased first, for example "UnZip32.dll" becomes "UNZIP32.DLL", so the
    // lookup is exercised with a case that differs from the table's.
    ArchiverLibrary library {QString::fromLatin1(l.file).toUpper()};
    // ASSERT ends the case here on failure, so path() and symbol() are never asked of a library
    // that did not load.
    ASSERT_TRUE(library.isLoaded()) << l.file;
    // path() is the file actually loaded, and its version resource must give a non-empty text.
    EXPECT_FALSE(mmFileVersion::FileVersionText(library.path()).isEmpty());
    // Prefix-less libraries stop after the file-version check.
    if (QByteArray(l.prefix).isEmpty())
        return;
    // Export names are prefix plus suffix, so "UnZip" + "GetVersion" looks up UnZipGetVersion. The
    // address is cast to the GetVersion function type so it can be called.
    auto version = reinterpret_cast<ArcGetVersionFn>(library.symbol((QByteArray(l.prefix) + "GetVersion").constData()));
    ASSERT_NE(version, nullptr);
    // For example, UnArj32j must report at least 12, while UnRar32 passes with any non-negative
    // version.
    EXPECT_GE(version(), l.lowest);
    // The empty suffix checks that the bare prefix itself is exported, such as "Tar". Each other
    // suffix follows, and a miss names both the prefix and the call.
    for (const char* call : {"", "CheckArchive", "OpenArchive", "FindFirst", "FindNext", "CloseArchive",
             "SetCursorMode", "GetCursorMode", "SetBackGroundMode", "GetBackGroundMode", "GetRunning", "ConfigDialog"})
        EXPECT_NE(library.symbol((QByteArray(l.prefix) + call).constData()), nullptr) << l.prefix << call;
}

// Test names are cut at the first dot, so "UnZip32.dll" runs as UnZip32. gtest accepts only
// letters, digits and underscores in parameter names.
INSTANTIATE_TEST_SUITE_P(Libraries, LibraryTest, ::testing::ValuesIn(libraries),
    [](const auto& info) { return std::string(info.param.file).substr(0, std::string(info.param.file).find('.')); });

// A driver over a library name that locate() finds nowhere, so every call below goes through the
// driver's no-library path.
class MissingDriver : public cArchiverDriver {
public:
    // The first string is the kind's display name: it shows up in the message title as "XYZ
    // Message".
    MissingDriver()
        : cArchiverDriver({QStringLiteral("XYZ"), QStringLiteral("NoSuch32.dll"), "NoSuch", 81, 324, true, 0, false})
    {
    }
};

TEST(MissingLibrary, MakesTheKindUnavailable)
{
    // An empty path from locate() means the driver below has nothing to load.
    EXPECT_TRUE(ArchiverLibrary::locate(QStringLiteral("NoSuch32.dll")).isEmpty());
    MissingDriver driver;
    // Without a library the version reads 0.
    EXPECT_EQ(driver.Version(), 0);
    // /etc/hostname is just an existing file that is not an archive. Checking it must answer
    // false.
    EXPECT_FALSE(driver.CheckArchive(QStringLiteral("/etc/hostname")));
    EXPECT_FALSE(driver.Running());
    // Primed before SetArcFile, which is expected to raise exactly this question. allAnswered at
    // the end confirms that it was asked.
    duopane::test::prompt().expect(platform::QuestionKind::SystemMessageBox, QStringLiteral("corrupted archive"), platform::IDOK);
    EXPECT_EQ(driver.SetArcFile(QStringLiteral("/etc/hostname")), 0);
    EXPECT_EQ(duopane::test::prompt().asked().value(0).title, QStringLiteral("XYZ Message"));
    // A command run without a library must leave a non-zero return code instead of reporting
    // success.
    driver.setCommandLine(QStringLiteral("-x a.xyz"));
    EXPECT_NE(driver.ReturnCode(), 0);
    EXPECT_TRUE(duopane::test::prompt().allAnswered());
}

// A return code and the exact text ErrorText must give for it, read as Latin-1.
struct ErrorCase {
    qint32 code;
    const char* text;
};

class ErrorTextTest : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(ErrorTextTest, MatchesTheTable)
{
    EXPECT_EQ(cArchiverDriver::ErrorText(GetParam().code), QString::fromLatin1(GetParam().text));
}

// Covers code 0 (empty text), several codes from the table, and an unlisted code. The unlisted one
// gets a generic text with the code in hex after 'H', so 0x1234 gives 'H1234'.
INSTANTIATE_TEST_SUITE_P(Codes, ErrorTextTest,
    ::testing::Values(ErrorCase {0, ""}, ErrorCase {0x8005, "Not enough disk space to extract file"},
        ErrorCase {0x801C, "Illegal command"}, ErrorCase {0x801F, "DLL already running"},
        ErrorCase {0x8021, "FindFirst() called before archive\r\nfile handle assigned by OpenArchive()"},
        ErrorCase {0x802C, "Can not write back to temporary archive file"},
        ErrorCase {0x1234, "Unknown return code 'H1234'\r\nMaybe nothing to do."}));

// Zero gives an empty string rather than "0". Commas go every three digits from the right, so
// 1234567 gives "1,234,567", and 999 has none.
TEST(GroupedSize, UsesThousandsAndEmptyForZero)
{
    EXPECT_EQ(cArchiverDriver::GroupedSize(0), QString());
    EXPECT_EQ(cArchiverDriver::GroupedSize(999), QStringLiteral("999"));
    EXPECT_EQ(cArchiverDriver::GroupedSize(1234567), QStringLiteral("1,234,567"));
}

} // namespace

namespace {

// The record-to-entry rules, on records as a library fills them.
class RecordProbe : public cArchiverDriver {
public:
    // Built over a ZIP description only so that a probe object exists for the listing test.
    // convert() is static and uses no instance.
    RecordProbe()
        : cArchiverDriver({QStringLiteral("ZIP"), QStringLiteral("UnZip32.DLL"), "UnZip", 81, 324, true, 5, false})
    {
    }
    using cArchiverDriver::Entry;
    // Fills a record as a library would and fixes the sizes at 1234567 original and 1000 packed.
    // It then converts the record with traits of 5 method characters and crcDigits hex CRC digits,
    // 4 by default.
    static Entry convert(const char* name, quint32 crc, quint16 ratio, quint16 date, quint16 time, const char* attr,
        const char* method, quint32 flag = 0, int crcDigits = 4)
    {
        // Value-initialised so every field not set below starts at zero.
        ArcEntryRecord r {};
        // qstrncpy always terminates, so an over-long text is cut to fit the record's fixed array.
        qstrncpy(r.fileName, name, sizeof r.fileName);
        qstrncpy(r.attribute, attr, sizeof r.attribute);
        qstrncpy(r.method, method, sizeof r.method);
        r.crc = crc;
        r.ratio = ratio;
        r.dosDate = date;
        r.dosTime = time;
        r.originalSize = 1234567;
        r.compressedSize = 1000;
        r.flag = flag;
        cArchiverTraits traits;
        // Five method characters cut "Deflated" to "Defla".
        traits.methodChars = 5;
        traits.crcDigits = crcDigits;
        return entryFromRecord(r, traits);
    }
};

TEST(EntryRecord, BecomesTheTenTexts)
{
    // DOS date layout: years since 1980 in bits 9–15 (24), month in bits 5–8 (3) and day in bits
    // 0–4 (7).
    const quint16 date = (24 << 9) | (3 << 5) | 7;           // 2004-03-07
    // DOS time layout: hour in bits 11–15 (14) and minute in bits 5–10 (5). Seconds are kept
    // halved in bits 0–4, so 6 s is stored as 3 and shown again as ":06".
    const quint16 time = (14 << 11) | (5 << 5) | (6 / 2);     // 14:05:06
    auto e = RecordProbe::convert("docs/img/a.png", 0x1A2B3C4D, 453, date, time, "-A--X", "Deflated");
    // The folder part turns "/" into "\" and keeps its trailing separator. The name is what
    // follows the last slash.
    EXPECT_EQ(e.FilePath, QStringLiteral("docs\\img\\"));
    EXPECT_EQ(e.FileName, QStringLiteral("a.png"));
    // With 4 digits only the low 16 bits show, so 0x1A2B3C4D gives "3C4D".
    EXPECT_EQ(e.FileCRC, QStringLiteral("3C4D"));
    // The ratio is in tenths of a percent, so 453 gives "45.3%".
    EXPECT_EQ(e.FileRatio, QStringLiteral("45.3%"));
    EXPECT_EQ(e.FileDate, QStringLiteral("04/03/07"));
    EXPECT_EQ(e.FILETIME, QStringLiteral("14:05:06"));
    // "-A--X" becomes "-a--": lower-cased and cut to four characters.
    EXPECT_EQ(e.FileAttr, QStringLiteral("-a--"));
    EXPECT_EQ(e.FileType, QStringLiteral("Defla"));
    EXPECT_EQ(e.FileOriginal, QStringLiteral("1,234,567"));
    // A name ending in "/" is a folder: it all goes to the path and the name is empty. The CRC is
    // zero-padded, so 0x12 gives "0012".
    e = RecordProbe::convert("docs/", 0x12, 0, date, time, "", "");
    EXPECT_EQ(e.FilePath, QStringLiteral("docs\\"));
    EXPECT_EQ(e.FileName, QString());
    EXPECT_EQ(e.FileCRC, QStringLiteral("0012"));
    // A name with no folder still gets "\" as its path.
    e = RecordProbe::convert("readme.txt", 0, 0, date, time, "", "");
    EXPECT_EQ(e.FilePath, QStringLiteral("\\"));
    EXPECT_EQ(e.FileName, QStringLiteral("readme.txt"));
}

// What the archive does not keep stays empty; a kind with CRC-32 shows all of it.
TEST(EntryRecord, UnknownColumnsStayEmptyAndCrc32ShowsWhole)
{
    const quint16 date = (24 << 9) | (3 << 5) | 7;
    // NoCrc and NoPackedSize blank the CRC and packed columns. The ratio goes blank with them,
    // while the original size still shows.
    auto e = RecordProbe::convert("a.txt", 0x1A2B3C4D, 453, date, 0, "", "", arcflag::NoCrc | arcflag::NoPackedSize);
    EXPECT_EQ(e.FileCRC, QString());
    EXPECT_EQ(e.FilePacked, QString());
    EXPECT_EQ(e.FileRatio, QString());
    EXPECT_EQ(e.FileOriginal, QStringLiteral("1,234,567"));
    // Eight digits show the whole CRC-32.
    e = RecordProbe::convert("a.txt", 0xC42A88F6, 453, date, 0, "", "", 0, 8);
    EXPECT_EQ(e.FileCRC, QStringLiteral("C42A88F6"));
    EXPECT_EQ(e.FilePacked, QStringLiteral("1,000"));
    // The full width is zero-padded too, so 0x12 gives "00000012".
    e = RecordProbe::convert("a.txt", 0x12, 453, date, 0, "", "", 0, 8);
    EXPECT_EQ(e.FileCRC, QStringLiteral("00000012"));
}

TEST(EntryRecord, IndexOutsideTheListingReadsEmpty)
{
    RecordProbe probe;
    // A probe that has listed nothing has no entries, so indexes 0 and -1 both give empty text.
    EXPECT_EQ(probe.FileName(0), QString());
    EXPECT_EQ(probe.FileCRC(-1), QString());
}

} // namespace

#include "archiver/engine/cUnARJ.h"
#include "archiver/engine/cUnCab.h"

namespace {

TEST(DriverState, ArjObjectsShareOneStateAndCabKeepsItsCursorMode)
{
    cUnARJ first;
    cUnARJ second;
    // Values set through one cUnARJ object read back through another, so the two objects share
    // state.
    first.sethWnd(77);
    first.setMaxFileCount(12);
    first.setTestMode(1);
    EXPECT_EQ(second.hWnd(), 77u);
    EXPECT_EQ(second.MaxFileCount(), 12);
    EXPECT_EQ(second.TestMode(), 1);
    // "q" is not a command. The resulting 0x801C is the code ErrorText names "Illegal command",
    // and it is seen from the other object too.
    first.setCommandLine(QStringLiteral("q nothing.arj"));
    EXPECT_EQ(second.ReturnCode(), 0x801C);
    EXPECT_EQ(second.CommandLine(), QStringLiteral("q nothing.arj"));
    // The shared state outlives this test, so it is reset to 256 files and test mode 0 for later
    // tests.
    first.setMaxFileCount(256);
    first.setTestMode(0);

    // Cursor mode starts true and belongs to each cUnCab object: turning it off on one leaves a
    // new one at true.
    cUnCab cab;
    EXPECT_TRUE(cab.CursorMode());
    cab.setCursorMode(false);
    EXPECT_FALSE(cab.CursorMode());
    cUnCab other;
    EXPECT_TRUE(other.CursorMode());
}

} // namespace
