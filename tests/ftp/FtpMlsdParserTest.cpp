// MLSD lines as servers send them, and as no server should.
#include "ftp/engine/FtpMlsdParser.h"
#include "ftp/engine/cFTPList.h"
#include "tests/ftp/ListingTimes.h"

#include <gtest/gtest.h>

using namespace duopane::test;

namespace {

// Builds a fresh list with the given hidden-files setting and the folder "/pub/", then hands the
// parser a local copy of the text, so nothing the parser does to its first argument reaches the
// caller's bytes.
cFTPList parse(const QByteArray& text, bool showHidden = true)
{
    cFTPList list;
    list.SetShowHidden(showHidden);
    // Entry paths are built on this folder: a folder entry "b" gets the path "/pub/b/", as the
    // last test checks.
    list.SetFolder(QStringLiteral("/pub/"));
    QByteArray listing = text;
    FtpMlsdParser::Parse(listing, list);
    return list;
}

} // namespace

TEST(FtpMlsdParser, EntriesFromTheirFacts)
{
    // Constructed before the expected date is computed, so both the expectation and the parser's
    // result are formed while it exists.
    const EastOfUtc zone;
    // The modify fact 20210304050607 read as UTC 2021-03-04 05:06:07, turned into local time and
    // formatted by the same helper the list is compared against; a modify with ".123" after the
    // seconds must give this same text.
    const QString march4 = shortDateTime(QDateTime(QDate(2021, 3, 4), QTime(5, 6, 7), Qt::UTC).toLocalTime());
    // Each row is one listing line: size is the text the list shows, with digit grouping (1234567
    // shown as "1,234,567") and empty when unknown; attr is the perm fact as sent or the unix mode
    // rendered like ls; dated picks march4 or an empty date.
    const struct {
        const char* line;
        const char* name;
        const char* size;
        const char* attr;
        bool folder;
        bool link;
        bool dated;
    } cases[] = {
        {"type=file;size=1234567;modify=20210304050607;perm=adfrw; big.bin", "big.bin", "1,234,567", "adfrw", false, false, true},
        {"type=dir;sizd=4096;modify=20210304050607;perm=flcdmpe; sub", "sub", "", "flcdmpe", true, false, true},
        // Facts in any case and order, fractions of seconds, unknown facts among them.
        {"Modify=20210304050607.123;TYPE=File;SIZE=5;UNIQUE=801g3;x.lang=en; case.txt", "case.txt", "5", "", false, false, true},
        {"type=file;unix.group=0;UNIX.mode=0644;unix.owner=0;size=9; mode.txt", "mode.txt", "9", "-rw-r--r--", false, false, false},
        // Python servers write modes as "0o755"; set-user and sticky bits as ls shows them.
        {"type=dir;unix.mode=0o755; py", "py", "", "drwxr-xr-x", true, false, false},
        {"type=file;UNIX.mode=4755;size=1; suid", "suid", "1", "-rwsr-xr-x", false, false, false},
        {"type=dir;UNIX.mode=1777; tmp", "tmp", "", "drwxrwxrwt", true, false, false},
        // Missing facts: a file of unknown size and time.
        {"type=file; bare", "bare", "", "", false, false, false},
        {"size=12; no type", "no type", "12", "", false, false, false},
        // The name is everything after the first blank.
        {"type=file;size=1; semi;colon=equals.txt", "semi;colon=equals.txt", "1", "", false, false, false},
        {"type=file;size=1; two  blanks ", "two  blanks ", "1", "", false, false, false},
        {"type=file;size=1;  leading blank", " leading blank", "1", "", false, false, false},
        {"type=file;size=2; naïve файл.txt", "naïve файл.txt", "2", "", false, false, false},
        {"type=file;size=3; .hidden", ".hidden", "3", "", false, false, false},
        // Links: the target when the server gives it, the name otherwise.
        {"type=OS.unix=slink:/srv/data;perm=r; data", "data", "", "r", false, true, false},
        {"type=OS.unix=symlink;UNIX.mode=0777; ln", "ln", "", "lrwxrwxrwx", false, true, false},
        // A bad time or size is no time or size; the entry stays.
        {"type=file;size=12x;modify=20211340250000; odd", "odd", "", "", false, false, false},
    };
    // Each line gets a CRLF and becomes a whole listing of its own; the ASSERT ends the test if it
    // gave zero or several entries, so the index-0 reads below never look past the list.
    for (const auto& c : cases) {
        const cFTPList list = parse(QByteArray(c.line) + "\r\n");
        // Puts the line in every failure message that follows, so a broken case can be told apart
        // in the table.
        SCOPED_TRACE(c.line);
        ASSERT_EQ(list.FileNumb(), 1);
        EXPECT_EQ(list.FileName(0), QString::fromUtf8(c.name));
        EXPECT_EQ(list.FileSize(0), QString::fromUtf8(c.size));
        EXPECT_EQ(list.FileAttr(0), QString::fromUtf8(c.attr));
        EXPECT_EQ(list.IsFolder(0), c.folder);
        EXPECT_EQ(list.IsLink(0), c.link);
        // Only a valid modify fact yields a date; every other case expects an empty string rather
        // than some default time.
        EXPECT_EQ(list.FileDate(0), c.dated ? march4 : QString());
    }
}

TEST(FtpMlsdParser, LinesThatAreNoEntryAreSkipped)
{
    // listed says whether the single line must give exactly one entry; every other line must leave
    // the list empty.
    const struct {
        const char* line;
        bool listed;
    } cases[] = {
        {"type=cdir;perm=el; /pub", false},
        {"type=pdir;perm=el; ..", false},
        {"type=CDIR; .", false},
        {"type=dir; .", false},
        {"type=dir; ..", false},
        {"type=file; ../escape", false},
        {"type=file; a/b", false},
        {"type=file;size=1; /etc/passwd", false},
        {"type=file;size=1;", false},
        {"type=file;size=1; ", false},
        {"no facts here", false},
        {"total 12", false},
        {"-rw-r--r-- 1 owner group 5 Jan 15 10:30 ls-line", false},
        {"=novalue; name", false},
        {"", false},
        {";;;", false},
        {"type=file; fine", true},
    };
    // The rejected lines are current and parent markers (cdir, pdir, and "." or ".." even when
    // typed dir), names with a slash that would leave /pub/, facts with no name after them,
    // LIST-style lines, and a fact with an empty key.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // These lines end in a bare LF, not CRLF, so both endings have to be accepted.
        EXPECT_EQ(parse(QByteArray(c.line) + "\n").FileNumb(), c.listed ? 1 : 0);
    }
}

TEST(FtpMlsdParser, HiddenNamesOnlyWhenShownAndGoodLinesAroundBadOnes)
{
    // One cdir line, one hidden file, a line without facts, a line ending in LF alone, a line of
    // non-text bytes and a folder: only the three real entries may survive.
    const QByteArray listing = "type=cdir; .\r\n"
                               "type=file;size=1; .profile\r\n"
                               "garbage\r\n"
                               "type=file;size=2; a\n"
                               "\xff\xfe\x01 binary\r\n"
                               "type=dir; b\r\n";
    // Hidden off drops ".profile", leaving "a" at index 0 and "b" at 1: entries keep listing
    // order, and the folder's path is "/pub/" plus its name and a trailing slash.
    const cFTPList hidden = parse(listing, false);
    ASSERT_EQ(hidden.FileNumb(), 2);
    EXPECT_EQ(hidden.FileName(0), "a");
    EXPECT_EQ(hidden.Path(1), "/pub/b/");
    // With hidden names shown ".profile" comes first, since it precedes "a" in the listing, giving
    // three entries.
    const cFTPList shown = parse(listing, true);
    ASSERT_EQ(shown.FileNumb(), 3);
    EXPECT_EQ(shown.FileName(0), ".profile");
}
