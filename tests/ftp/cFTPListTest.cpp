// The listing parser against lines as servers send them.
#include "ftp/engine/cFTPList.h"
#include "tests/ftp/ListingTimes.h"

#include <QDate>
#include <QLocale>

#include <gtest/gtest.h>

using duopane::test::shortDateTime;

namespace {

// SetFTPFileList takes a non-const text and empties it, so a copy is handed in. Path() later joins
// names onto the folder set here.
cFTPList parse(const QString& text, const QString& folder = QStringLiteral("/"))
{
    cFTPList list;
    QString listing = text;
    list.SetFTPFileList(listing);
    list.SetFolder(folder);
    return list;
}

} // namespace

// Each line is parsed alone. These cases compare sizes with literal commas. Folders have an empty
// size. The attribute is the permission field, or empty for DOS-style lines.
TEST(cFTPList, EntriesOfEachLayout)
{
    const struct {
        const char* line;
        const char* name;
        const char* size;
        const char* attr;
        bool folder;
    } cases[] = {
        {"01-15-03  10:30AM       <DIR>          pub", "pub", "", "", true},
        {"01-15-03  10:31AM                 1234 a  b.txt", "a  b.txt", "1,234", "", false},
        {"01-15-2003  22:31                 77 four digit year.txt", "four digit year.txt", "77", "", false},
        {"02-01-2004  01:05PM       <DIR>           leading blank", " leading blank", "", "", true},
        {"drwxr-xr-x   2 owner    group         512 Jan 15 10:30 pub", "pub", "", "drwxr-xr-x", true},
        {"-rw-r--r--   1 owner    1234 Jan 15  2003 readme", "readme", "1,234", "-rw-r--r--", false},
        {"-rw-r--r--   1 owner    group   1500000 Jan 15  2003 big", "big", "1,500,000", "-rw-r--r--", false},
        {"-rw-r--r--   1 o g 6442450944 Mar  1 2021 six-gig.iso", "six-gig.iso", "6,442,450,944", "-rw-r--r--", false},
        // Names as the server wrote them: two blanks, a leading blank, a question mark, an arrow
        // in a plain file's name.
        {"-rw-r--r--   1 o g 5 Jan 15 10:30 two  blanks", "two  blanks", "5", "-rw-r--r--", false},
        {"-rw-r--r--   1 o g 5 Jan 15 10:30  leading", " leading", "5", "-rw-r--r--", false},
        {"-rw-r--r--   1 o g 5 Jan 15 10:30 what?.txt", "what?.txt", "5", "-rw-r--r--", false},
        {"-rw-r--r--   1 o g 5 Jan 15 10:30 a -> b", "a -> b", "5", "-rw-r--r--", false},
        // Dates: ISO (long-iso), numeric with a year or a time.
        {"-rw-r--r--   1 owner group 1234 2005-06-07 21:22 iso.txt", "iso.txt", "1,234", "-rw-r--r--", false},
        {"-rw-r--r--   1 root  other  531 09-26 2000 README2", "README2", "531", "-rw-r--r--", false},
        {"-rw-r--r--   1 root  other  532 09-26 13:45 README3", "README3", "532", "-rw-r--r--", false},
        // A group name with a blank; no group at all.
        {"-rw-r--r--   1 owner domain users 2048 Jan 15 10:30 shared.doc", "shared.doc", "2,048", "-rw-r--r--", false},
        {"drwxr-xr-x   2 owner 4096 Feb  3  2004 nogroup", "nogroup", "", "drwxr-xr-x", true},
    };
    // ASSERT ends the whole test at the first line that does not give exactly one entry. Each
    // message carries the line, so the failing case is named.
    for (const auto& c : cases) {
        const cFTPList list = parse(QString::fromLatin1(c.line));
        ASSERT_EQ(list.FileNumb(), 1) << c.line;
        EXPECT_EQ(list.FileName(0), c.name) << c.line;
        EXPECT_EQ(list.FileSize(0), c.size) << c.line;
        EXPECT_EQ(list.FileAttr(0), c.attr) << c.line;
        EXPECT_EQ(list.IsFolder(0), c.folder) << c.line;
        // No case here is a link. That includes "a -> b": in a plain file's line the arrow stays
        // part of the name.
        EXPECT_FALSE(list.IsLink(0)) << c.line;
    }
}

// FileDate is text in the user's short date-time form, so expectations go through shortDateTime.
// Traced: "10:30PM" becomes 22:30, year "03" reads as 2003, and a date with a year but no time
// gets midnight.
TEST(cFTPList, DatesBecomeTheUsersShortDateAndTime)
{
    const cFTPList windows = parse("01-15-03  10:30PM       <DIR>          pub");
    EXPECT_EQ(windows.FileDate(0), shortDateTime(QDateTime(QDate(2003, 1, 15), QTime(22, 30))));
    const cFTPList withYear = parse("-rw-r--r-- 1 owner 1234 Jan 15 2003 readme");
    EXPECT_EQ(withYear.FileDate(0), shortDateTime(QDateTime(QDate(2003, 1, 15), QTime(0, 0))));
    // Without a year the date falls in the current year.
    const cFTPList withTime = parse("-rw-r--r-- 1 owner group 1 Jan 15 10:30 a");
    EXPECT_EQ(withTime.FileDate(0), shortDateTime(QDateTime(QDate(QDate::currentDate().year(), 1, 15), QTime(10, 30))));
}

// The total line, "." and "..", a dot name (hidden by default), a garbage line and an empty line
// give no entry. Parsing carries on past them, so "second" is still read.
TEST(cFTPList, TotalLineDotNamesAndShortLinesAreSkipped)
{
    const QString text =
        "total 12\r\n"
        "drwxr-xr-x 2 o g 512 Jan 15 10:30 .\r\n"
        "drwxr-xr-x 2 o g 512 Jan 15 10:30 ..\r\n"
        "-rw-r--r-- 1 o g 5 Jan 15 10:30 .hidden\r\n"
        "-rw-r--r-- 1 o g 5 Jan 15 10:30 shown\r\n"
        "garbage line\r\n"
        "\r\n"
        "-rw-r--r-- 1 o g 7 Jan 16 10:30 second\r\n";
    const cFTPList list = parse(text);
    ASSERT_EQ(list.FileNumb(), 2);
    EXPECT_EQ(list.FileName(0), "shown");
    EXPECT_EQ(list.FileName(1), "second");
    // Starting at the first "drwx" line drops the total line. The count stays 2, so the skipping
    // does not rely on a leading total line.
    EXPECT_EQ(parse(text.mid(text.indexOf("drwx"))).FileNumb(), 2);
}

// The dateless first line is dropped without fixing the layout. The third line, whose name has a
// blank, is read by the layout of the second line: name "other file", size "99".
TEST(cFTPList, FirstLineWithADateFixesTheLayout)
{
    const cFTPList list = parse("no date here at all in this line ok\r\n"
                                "-rw-r--r-- 1 owner 1234 Jan 15 2003 readme\r\n"
                                "-rw-r--r-- 1 owner 99 Feb 1 2004 other file\r\n");
    ASSERT_EQ(list.FileNumb(), 2);
    EXPECT_EQ(list.FileName(1), "other file");
    EXPECT_EQ(list.FileSize(1), "99");
}

// A link's name stops at " -> " and the rest is FileLink. It counts as a file until
// SetIsFolder(true). Only then does Path() follow the target, resolved against the folder and
// ended with "/". For example, "/" with "usr/pub" gives "/usr/pub/".
TEST(cFTPList, LinksAndTheirPaths)
{
    cFTPList root = parse("lrwxrwxrwx 1 o g 7 Jan 15 10:30 pub -> usr/pub", "/");
    ASSERT_EQ(root.FileNumb(), 1);
    EXPECT_EQ(root.FileName(0), "pub");
    EXPECT_EQ(root.FileLink(0), "usr/pub");
    EXPECT_TRUE(root.IsLink(0));
    EXPECT_FALSE(root.IsFolder(0));
    EXPECT_EQ(root.Path(0), "/pub");
    root.SetIsFolder(0, true);
    EXPECT_EQ(root.Path(0), "/usr/pub/");

    // Only the first arrow splits, so the target is "../x". Going ".." from "/a/b/" climbs to
    // "/a/", which gives "/a/x/".
    cFTPList nested = parse("lrwxrwxrwx 1 o g 7 Jan 15 10:30 up -> ../x -> y", "/a/b/");
    EXPECT_EQ(nested.FileLink(0), "../x");
    nested.SetIsFolder(0, true);
    EXPECT_EQ(nested.Path(0), "/a/x/");

    // An absolute target ignores the list's folder entirely.
    cFTPList absolute = parse("lrwxrwxrwx 1 o g 7 Jan 15 10:30 abs -> /usr/x", "/pub/");
    absolute.SetIsFolder(0, true);
    EXPECT_EQ(absolute.Path(0), "/usr/x/");
}

TEST(cFTPList, PathsOfFilesAndFolders)
{
    // The second line has no line end and is still read. Folders get a trailing "/", files none.
    const cFTPList list = parse("drwxr-xr-x 2 o g 512 Jan 15 10:30 sub\r\n-rw-r--r-- 1 o g 5 Jan 15 10:30 f.txt", "/pub/");
    EXPECT_EQ(list.Path(0), "/pub/sub/");
    EXPECT_EQ(list.Path(1), "/pub/f.txt");
}

TEST(cFTPList, LineFeedsAloneEndLinesToo)
{
    // Bare LF and CRLF mix in one listing, and the final LF adds no empty entry.
    const cFTPList list = parse("-rw-r--r-- 1 o g 5 Jan 15 10:30 one\n-rw-r--r-- 1 o g 5 Jan 15 10:30 two\r\n"
                                "-rw-r--r-- 1 o g 5 Jan 15 10:30 three\n");
    ASSERT_EQ(list.FileNumb(), 3);
    EXPECT_EQ(list.FileName(0), "one");
    EXPECT_EQ(list.FileName(1), "two");
    EXPECT_EQ(list.FileName(2), "three");
}

TEST(cFTPList, EachLineIsReadByItsOwnFormOrSkipped)
{
    // Mixed forms: the first line's layout read by position would turn the others into garbage.
    const cFTPList list = parse("-rw-r--r-- 1 owner group 100 Jan 15 10:30 with group\r\n"
                                "-rw-r--r-- 1 owner 200 Jan 16 10:30 without group\r\n"
                                "01-17-03  10:30AM                  300 dos line\r\n"
                                "-rw-r--r-- 1 owner group 400 2005-06-07 21:22 iso line\r\n"
                                "-rw-r--r-- 1 owner group five hundred bytes\r\n"
                                "01-17-03  10:30AM   not a size nor a folder\r\n"
                                "drwxr-xr-x 2 owner group 512 Jan 18 10:30 last\r\n");
    // Seven lines give five entries. A size written in words and a DOS line with neither size nor
    // <DIR> are dropped, while each other line keeps its own columns.
    ASSERT_EQ(list.FileNumb(), 5);
    const char* names[] = {"with group", "without group", "dos line", "iso line", "last"};
    const char* sizes[] = {"100", "200", "300", "400", ""};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(list.FileName(i), names[i]);
        EXPECT_EQ(list.FileSize(i), sizes[i]);
    }
    // The DOS line has no permission text, so its attribute stays empty among Unix lines.
    EXPECT_EQ(list.FileAttr(2), "");
    EXPECT_TRUE(list.IsFolder(4));
}

TEST(cFTPList, HiddenNamesOnlyWhenAskedAndNeverDotOrDotDot)
{
    const QString text = "drwxr-xr-x 2 o g 512 Jan 15 10:30 .\r\n"
                         "drwxr-xr-x 2 o g 512 Jan 15 10:30 ..\r\n"
                         "-rw-r--r-- 1 o g 5 Jan 15 10:30 .profile\r\n"
                         "01-15-03  10:30AM       <DIR>          .git\r\n"
                         "-rw-r--r-- 1 o g 5 Jan 15 10:30 shown\r\n";
    // By default only "shown" survives.
    EXPECT_EQ(parse(text).FileNumb(), 1);
    cFTPList list;
    // ShowHidden is set before the listing is handed in. Dot names of both Unix and DOS form are
    // then kept in listing order, but "." and ".." still never are.
    list.SetShowHidden(true);
    QString listing = text;
    list.SetFTPFileList(listing);
    ASSERT_EQ(list.FileNumb(), 3);
    EXPECT_EQ(list.FileName(0), ".profile");
    EXPECT_EQ(list.FileName(1), ".git");
    EXPECT_EQ(list.FileName(2), "shown");
}

// Each numeric date form is covered. An ISO date carries its time. Month-day with a year gets
// midnight. Month-day with a time takes the current year. A DOS date with a four-digit year turns
// 10:30PM into 22:30.
TEST(cFTPList, DatesOfEveryForm)
{
    const int year = QDate::currentDate().year();
    const struct {
        const char* line;
        QDateTime when;
    } cases[] = {
        {"-rw-r--r-- 1 o g 1 2005-06-07 21:22 a", QDateTime(QDate(2005, 6, 7), QTime(21, 22))},
        {"-rw-r--r-- 1 o g 1 09-26 2000 a", QDateTime(QDate(2000, 9, 26), QTime(0, 0))},
        {"-rw-r--r-- 1 o g 1 09-26 13:45 a", QDateTime(QDate(year, 9, 26), QTime(13, 45))},
        {"01-15-2003  10:30PM       1 a", QDateTime(QDate(2003, 1, 15), QTime(22, 30))},
    };
    for (const auto& c : cases) {
        const cFTPList list = parse(QString::fromLatin1(c.line));
        ASSERT_EQ(list.FileNumb(), 1) << c.line;
        EXPECT_EQ(list.FileDate(0), shortDateTime(c.when)) << c.line;
    }
}

TEST(cFTPList, TheListingTextIsHandedOverAndIndexesOutsideAreEmpty)
{
    cFTPList list;
    QString text = "-rw-r--r-- 1 o g 5 Jan 15 10:30 one\r\n";
    // The text is handed over: the caller's QString is left empty afterwards.
    list.SetFTPFileList(text);
    EXPECT_TRUE(text.isEmpty());
    // Indexes outside the list, negative included, read as an empty QString.
    EXPECT_EQ(list.FileName(5), QString());
    EXPECT_EQ(list.FileName(-1), QString());
    list.SetFileName(0, "renamed");
    EXPECT_EQ(list.FileName(0), "renamed");
    // SetFileName on a missing index changes nothing and adds no entry.
    list.SetFileName(3, "ignored");
    EXPECT_EQ(list.FileNumb(), 1);
}

TEST(cFTPList, BytesFromTheServerGiveTheSameEntriesAsText)
{
    const QString text = QString::fromUtf8("total 3\r\n"
                                           "lrwxrwxrwx 1 o g 7 Jan 15 10:30 über  uns -> ../ziel  ordner\r\n"
                                           "-rw-r--r-- 1 o g 0000012 Jan 15 2003 名前.txt\r\n"
                                           "-rw-r--r-- 1 o g 12x Feb  30 2003 odd   size \r\n");
    QByteArray bytes = text.toUtf8();
    cFTPList fromBytes;
    // The QByteArray overload empties the caller's array just as the QString one does.
    fromBytes.SetFTPFileList(bytes);
    EXPECT_TRUE(bytes.isEmpty());
    const cFTPList fromText = parse(text);
    ASSERT_EQ(fromBytes.FileNumb(), 3);
    ASSERT_EQ(fromText.FileNumb(), 3);
    for (int i = 0; i < 3; ++i) {
        // Entry(i) gives the whole TFILE, so every text field of the two parses is compared at
        // once.
        const TFILE a = fromBytes.Entry(i);
        const TFILE b = fromText.Entry(i);
        EXPECT_EQ(a.FileName, b.FileName);
        EXPECT_EQ(a.FileSize, b.FileSize);
        EXPECT_EQ(a.FileDate, b.FileDate);
        EXPECT_EQ(a.FileLink, b.FileLink);
        EXPECT_EQ(a.FileAttr, b.FileAttr);
    }
    // Runs of blanks inside a name and inside a link target are kept as sent.
    EXPECT_EQ(fromBytes.FileName(0), QString::fromUtf8("über  uns"));
    EXPECT_EQ(fromBytes.FileLink(0), "../ziel  ordner");
    EXPECT_EQ(fromBytes.FileAttr(0), "lrwxrwxrwx");
    EXPECT_EQ(fromBytes.FileName(1), QString::fromUtf8("名前.txt"));
    // The zero-padded "0000012" is shown as "12".
    EXPECT_EQ(fromBytes.FileSize(1), "12");
    // A date of the right shape that the calendar lacks, and a size that is no number, keep their texts.
    EXPECT_EQ(fromBytes.FileSize(2), "12x");
    EXPECT_EQ(fromBytes.FileDate(2), "Feb 30 2003");
    // The trailing blank of a name is kept.
    EXPECT_EQ(fromBytes.FileName(2), "odd   size ");
}

namespace {

// The year a date without one falls in.
int thisYear()
{
    return QDate::currentDate().year();
}

// One line with what the parser must make of it. source only labels failure messages.
struct ServerLine {
    const char* source;     // where the line comes from
    const char* line;
    const char* name;
    const char* size;       // as shown, grouped; "" for folders
    bool folder;
    // The expected moment, compared after shortDateTime. Lines without a year expect thisYear().
    QDateTime when;
};

} // namespace

// Lines as real servers send them: captured from vsftpd 3.0.3, ProFTPD 1.3.8, Pure-FTPd 1.0.50 and
// pyftpdlib 1.5.7 on a folder made for the purpose, from GNU ls in its other time styles (servers
// that hand LIST to /bin/ls), and forms the servers' and tools' manuals describe.
TEST(cFTPList, LinesOfRealServers)
{
    // Read once, so every yearless case in the table uses the same year.
    const int year = thisYear();
    const ServerLine cases[] = {
        {"vsftpd", "-rw-r--r--    1 0        0        6442450944 Dec 13 13:47 big.iso", "big.iso", "6,442,450,944", false,
         QDateTime(QDate(year, 12, 13), QTime(13, 47))},
        {"vsftpd", "lrwxrwxrwx    1 0        0              10 Dec 13 13:47 link.txt -> readme.txt", "link.txt", "10", false,
         QDateTime(QDate(year, 12, 13), QTime(13, 47))},
        {"vsftpd", "-rw-r--r--    1 1234     5678            0 Jan 15  2003 old.txt", "old.txt", "0", false,
         QDateTime(QDate(2003, 1, 15), QTime(0, 0))},
        {"vsftpd text_userdb_names", "drwxr-xr-x    3 root     root         4096 Dec 13 13:47 pub", "pub", "", true,
         QDateTime(QDate(year, 12, 13), QTime(13, 47))},
        {"vsftpd hide_ids", "-rw-r--r--    1 ftp      ftp             2 Dec 13 13:47 two  blanks.txt", "two  blanks.txt", "2",
         false, QDateTime(QDate(year, 12, 13), QTime(13, 47))},
        {"ProFTPD", "-rw-r--r--   1 root     root     6442450944 Dec 13 13:47 big.iso", "big.iso", "6,442,450,944", false,
         QDateTime(QDate(year, 12, 13), QTime(13, 47))},
        {"ProFTPD", "drwxr-xr-x   2 root     root         4096 Dec 13 13:47 sub dir", "sub dir", "", true,
         QDateTime(QDate(year, 12, 13), QTime(13, 47))},
        {"Pure-FTPd", "-rw-r--r--    1 1234       5678                0 Jan 15  2003 old.txt", "old.txt", "0", false,
         QDateTime(QDate(2003, 1, 15), QTime(0, 0))},
        {"Pure-FTPd", "-rw-r--r--    1 0          0          6442450944 Dec 13 13:47 big.iso", "big.iso", "6,442,450,944",
         false, QDateTime(QDate(year, 12, 13), QTime(13, 47))},
        {"pyftpdlib", "-rw-r--r--   1 root     root            6 Jan 15  2003 readme.txt", "readme.txt", "6", false,
         QDateTime(QDate(2003, 1, 15), QTime(0, 0))},
        // GNU ls --time-style=long-iso and --full-time (nanoseconds and the zone).
        {"ls long-iso", "-rw-r--r-- 1 1234 5678          0 2003-01-15 10:30 old.txt", "old.txt", "0", false,
         QDateTime(QDate(2003, 1, 15), QTime(10, 30))},
        {"ls --full-time", "-rw-r--r-- 1 root root    6 2003-01-15 10:30:00.000000000 +0000 readme.txt", "readme.txt", "6",
         false, QDateTime(QDate(2003, 1, 15), QTime(10, 30))},
        {"ls --full-time", "drwxr-xr-x 2 root root 4096 2026-12-13 13:47:14.490693059 +0000 sub dir", "sub dir", "", true,
         QDateTime(QDate(2026, 12, 13), QTime(13, 47, 14))},
        // BSD ls -T: the time with its seconds, then the year.
        {"BSD ls -lT", "-rw-r--r--  1 wheel  staff  1024 Mar  3 09:15:42 2011 notes.txt", "notes.txt", "1,024", false,
         QDateTime(QDate(2011, 3, 3), QTime(9, 15, 42))},
        // ls in a day-first locale, and in a Japanese one ("3月" is March).
        {"ls, day first", "-rw-r--r-- 1 anna users 2048 15. Jan 2003 brief.txt", "brief.txt", "2,048", false,
         QDateTime(QDate(2003, 1, 15), QTime(0, 0))},
        {"ls, Japanese", "-rw-r--r-- 1 taro staff 531 3\xE6\x9C\x88 29 03:26 README", "README", "531", false,
         QDateTime(QDate(year, 3, 29), QTime(3, 26))},
        // Owners and groups of a domain member (winbind): a backslash, a blank, digits.
        {"winbind", "-rwxrw----+ 1 EXAMPLE\\alice EXAMPLE\\domain users 73728 Oct  4  2019 budget 2020.xls", "budget 2020.xls",
         "73,728", false, QDateTime(QDate(2019, 10, 4), QTime(0, 0))},
        {"winbind", "drwxrwx---+ 4 EXAMPLE\\bob2 EXAMPLE\\sales 4096 Feb 11 08:02 Q1", "Q1", "", true,
         QDateTime(QDate(year, 2, 11), QTime(8, 2))},
        // A size wider than its column runs into the group name.
        {"run-in size", "-rw-r--r--   1 mirror   mirrors12884901888 Aug  1  2018 dvd.iso", "dvd.iso", "12,884,901,888", false,
         QDateTime(QDate(2018, 8, 1), QTime(0, 0))},
        // No group at all, a numeric owner.
        {"no group", "-r--r--r--   1 1001    1805 Apr  8  1994 welcome.msg", "welcome.msg", "1,805", false,
         QDateTime(QDate(1994, 4, 8), QTime(0, 0))},
        // NetWare: the rights in brackets after the type.
        {"NetWare", "d [R----F--] supervisor            512       Jan 16 18:53    login", "login", "", true,
         QDateTime(QDate(year, 1, 16), QTime(18, 53))},
        {"NetWare", "- [R----F--] rhesus             214059       Oct 20 15:27    cx.exe", "cx.exe", "214,059", false,
         QDateTime(QDate(year, 10, 20), QTime(15, 27))},
        // Windows: IIS in MS-DOS style, and dir as Windows writes it in ISO, US and German settings.
        {"IIS", "09-02-02  07:06PM                 9730 name.txt", "name.txt", "9,730", false,
         QDateTime(QDate(2002, 9, 2), QTime(19, 6))},
        {"dir, ISO", "2002-09-02  19:06             9,730 name", "name", "9,730", false,
         QDateTime(QDate(2002, 9, 2), QTime(19, 6))},
        {"dir, ISO", "2002-09-02  19:06    <DIR>          Program Files", "Program Files", "", true,
         QDateTime(QDate(2002, 9, 2), QTime(19, 6))},
        {"dir, US", "09/02/2002  07:06 PM    <DIR>          folder", "folder", "", true,
         QDateTime(QDate(2002, 9, 2), QTime(19, 6))},
        {"dir, US", "09/02/2002  07:06 AM         1,234,567 setup.exe", "setup.exe", "1,234,567", false,
         QDateTime(QDate(2002, 9, 2), QTime(7, 6))},
        {"dir, German", "02.09.2002  19:06             9.730 Datei.txt", "Datei.txt", "9,730", false,
         QDateTime(QDate(2002, 9, 2), QTime(19, 6))},
    };
    for (const ServerLine& c : cases) {
        const cFTPList list = parse(QString::fromUtf8(c.line));
        // ASSERT stops the test at the first line that does not give exactly one entry, naming its
        // source.
        ASSERT_EQ(list.FileNumb(), 1) << c.source << ": " << c.line;
        EXPECT_EQ(list.FileName(0), QString::fromUtf8(c.name)) << c.source << ": " << c.line;
        // Table sizes use "," as the group mark. Swapping in the system locale's separator keeps
        // the check valid under any locale. For example, "9,730" becomes "9.730" where the
        // separator is a dot.
        EXPECT_EQ(list.FileSize(0), QString(c.size).replace(",", QLocale::system().groupSeparator())) << c.line;
        EXPECT_EQ(list.IsFolder(0), c.folder) << c.line;
        // Seconds are expected only where the line carries them beyond ":00", as in the full-time
        // and -T cases.
        EXPECT_EQ(list.FileDate(0), shortDateTime(c.when)) << c.line;
    }
}

// A listing of one kind only, as a server sends it whole: every line is read.
TEST(cFTPList, WholeListingsOfOneKind)
{
    // Whole listings mix header, summary, blank and dot-folder lines with the entries. entries
    // counts only real files and folders. For example, the ISO listing's nine lines give 2.
    const struct {
        const char* source;
        const char* listing;
        int entries;
    } cases[] = {
        {"dir, ISO", " Volume in drive C has no label.\r\n\r\n Directory of C:\\ftp\r\n\r\n"
                     "2002-09-02  19:06    <DIR>          .\r\n"
                     "2002-09-02  19:06    <DIR>          ..\r\n"
                     "2002-09-02  19:06             9,730 name\r\n"
                     "2003-01-15  08:00        12,884,901 big.bin\r\n"
                     "               2 File(s)     12,894,631 bytes\r\n", 2},
        {"NetWare", "total 0\r\n"
                    "d [R----F--] supervisor            512       Jan 16 18:53    login\r\n"
                    "- [R----F--] rhesus             214059       Oct 20 15:27    cx.exe\r\n"
                    "- [RWCEAFMS] rhesus                  1       Jan  9  1998    readme 1st.txt\r\n", 3},
    };
    // fromLatin1 is enough, since these listings are plain ASCII.
    for (const auto& c : cases)
        EXPECT_EQ(parse(QString::fromLatin1(c.listing)).FileNumb(), c.entries) << c.source;
}
