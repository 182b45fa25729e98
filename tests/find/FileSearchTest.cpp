// The search engine on real trees made by each test: names, kinds, limits, text in its encodings,
// links, unreadable folders, archives, other file systems and Stop.
#include "app/find/engine/FindError.h"
#include "app/find/engine/cFileSearch.h"
#include "app/find/engine/cMountMap.h"
#include "app/find/engine/cTextScanner.h"
#include "platform/core/FileName.h"
#include "tests/common/TestFiles.h"
#include "tests/compare/CompareTrees.h"
#include "tests/find/FindTrees.h"
#include "tests/support/ProcessMemory.h"
#include "tests/support/SevenZipOfZeros.h"
#include "tests/support/SlowMount.h"
#include "tests/support/WaitUntil.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QSignalSpy>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTest>

#include <cstring>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

using namespace duopane::test;

// Builds a fresh tree of one-byte files for the name and kind tests. It holds a mixed-case name
// (c.TXT), a double extension (notes.txt.bak), a name without a dot (readme), two levels below
// sub, a folder named build and a hidden folder. The returned root ends in a separator, because
// every path is appended to it directly.
QString namesTree()
{
    const QString root = freshFolder("names");
    for (const char* path : {"a.txt", "c.TXT", "b.md", "d.bak", "notes.txt.bak", "readme", "sub/e.txt", "build/f.txt",
                             ".hidden/g.txt", "sub/deeper/h.txt"})
        writeBytes(root + QString::fromLatin1(path), "x");
    return root;
}

// One row of the name table: the Names text as typed, whether it is read as a regular expression,
// and the paths below root expected to be found.
struct NamesCase {
    const char* names;
    bool regex;
    QStringList found;
};

// The rows expect the following. Globs ignore case, so c.TXT matches *.txt. "readme.*" also takes
// a name with no dot. A leading ! excludes names, and a trailing slash ("!build/") excludes a
// whole folder. An empty pattern takes every file. Regular expressions match the name alone, also
// without case. No row lists .hidden/g.txt, so the default criteria never enter the hidden folder.
TEST(FileSearch, NamePatternsExclusionsAndRegularExpressions)
{
    const QString root = namesTree();
    // Example, "[!a-c]*.*;!*.bak": the negated class drops a.txt, b.md and c.TXT, and the
    // exclusion drops d.bak and notes.txt.bak. That leaves readme and the three files in
    // subfolders, whose names start with e, f and h.
    const NamesCase cases[] = {
        {"*.txt", false, {"a.txt", "build/f.txt", "c.TXT", "sub/deeper/h.txt", "sub/e.txt"}},
        {"*.txt; *.md", false, {"a.txt", "b.md", "build/f.txt", "c.TXT", "sub/deeper/h.txt", "sub/e.txt"}},
        {"*.txt;!c*", false, {"a.txt", "build/f.txt", "sub/deeper/h.txt", "sub/e.txt"}},
        {"*;!*.bak;!build/", false, {"a.txt", "b.md", "c.TXT", "readme", "sub/deeper/h.txt", "sub/e.txt"}},
        {"!*.txt", false, {"b.md", "d.bak", "notes.txt.bak", "readme"}},
        {"readme.*", false, {"readme"}},
        {"[ab].*", false, {"a.txt", "b.md"}},
        {"[!a-c]*.*;!*.bak", false, {"readme", "sub/deeper/h.txt", "sub/e.txt", "build/f.txt"}},
        {"?.md", false, {"b.md"}},
        {"", false, {"a.txt", "b.md", "build/f.txt", "c.TXT", "d.bak", "notes.txt.bak", "readme", "sub/deeper/h.txt", "sub/e.txt"}},
        {"^[a-c]\\.(txt|md)$", true, {"a.txt", "b.md", "c.TXT"}},
        {"\\.bak$", true, {"d.bak", "notes.txt.bak"}},
    };
    for (const NamesCase& c : cases) {
        FindCriteria criteria = criteriaFor(root, QString::fromUtf8(c.names));
        criteria.NamesRegex = c.regex;
        QStringList expected = c.found;
        // The rows need not be written in order: paths() returns a sorted list, so the expectation
        // is sorted the same way.
        expected.sort();
        // Streaming the pattern puts the failing row's text in the message.
        EXPECT_EQ(searchToEnd(criteria).paths(root), expected) << c.names;
    }
}

// Files, folders or both, the depth limit and hidden folders. A folder named beside another that
// holds it is searched once, from where it was named: with its own depth, entered though hidden.
TEST(FileSearch, KindsDepthAndHiddenFolders)
{
    const QString root = namesTree();
    // Four spellings of the same two folders: root as is, sub below it, sub's child reached
    // through "./" and a doubled slash, and root without its trailing separator. The expected list
    // still holds each file only once.
    const QStringList inside = {root, root + "sub/", root + "./sub//deeper", root.chopped(1)};
    struct Case {
        const char* what;
        FindKind kind;
        int depth;
        bool skipHidden;
        const char* names;
        QStringList found;
        // Left empty, the search uses the one folder criteriaFor put in; a row fills it to name
        // several folders.
        QStringList folders = {};
    } cases[] = {
        {"folders", FindKind::Folders, -1, true, "*", {".hidden", "build", "sub", "sub/deeper"}},
        {"both", FindKind::Both, -1, true, "*e*", {".hidden", "notes.txt.bak", "readme", "sub/deeper", "sub/e.txt"}},
        {"depth 0", FindKind::Files, 0, true, "*.txt", {"a.txt", "c.TXT"}},
        {"depth 1", FindKind::Files, 1, true, "*.txt", {"a.txt", "build/f.txt", "c.TXT", "sub/e.txt"}},
        {"hidden too", FindKind::Files, -1, false, "g.txt", {".hidden/g.txt"}},
        {"named inside another", FindKind::Files, -1, true, "*.txt",
         {"a.txt", "build/f.txt", "c.TXT", "sub/deeper/h.txt", "sub/e.txt"}, inside},
        {"its own depth", FindKind::Files, 0, true, "*.txt", {"a.txt", "c.TXT", "sub/e.txt"}, {root, root + "sub/"}},
        {"hidden but named", FindKind::Files, -1, true, "g.txt", {".hidden/g.txt"}, {root, root + ".hidden/"}},
    };
    // In "folders" and "both", .hidden is listed by its own name although hidden folders are not
    // entered, and sub/deeper appears as a folder result beside files. In "its own depth", sub is
    // searched at depth 0 from itself, so sub/e.txt is found but sub/deeper/h.txt is not.
    for (const Case& c : cases) {
        FindCriteria criteria = criteriaFor(root, QString::fromLatin1(c.names));
        if (!c.folders.isEmpty())
            criteria.Folders = c.folders;
        criteria.Kind = c.kind;
        criteria.MaxDepth = c.depth;
        criteria.SkipHidden = c.skipHidden;
        // Folder results carry no trailing slash in paths(), as "sub/deeper" shows.
        EXPECT_EQ(searchToEnd(criteria).paths(root), c.found) << c.what;
    }
}

// Each row is a set of criteria that Start must refuse with a given error code; FieldOf maps that
// code to the form field the window marks.
TEST(FileSearch, RefusesWhatCannotBeSearchedAndSaysWhere)
{
    const QString root = namesTree();
    struct Case {
        const char* what;
        FindCriteria criteria;
        int error;
        FindError::Field field;
    };
    // Default criteria name no folder at all.
    FindCriteria noFolder;
    // A relative path is refused at Start as a missing folder. An absent absolute folder, by
    // contrast, is searched and reported as a problem, as the unreadable-folder test shows.
    FindCriteria relative = criteriaFor(QStringLiteral("some/where"));
    FindCriteria unclosed = criteriaFor(root, QStringLiteral("*.txt;[abc"));
    // A "!" with nothing after it excludes nothing and is refused as an empty pattern.
    FindCriteria bare = criteriaFor(root, QStringLiteral("*.txt;!"));
    // An unbalanced parenthesis; the error detail checked below points at its position.
    FindCriteria badNames = criteriaFor(root, QStringLiteral("(txt"));
    badNames.NamesRegex = true;
    FindCriteria badText = criteriaFor(root);
    badText.Text = QStringLiteral("a(b");
    badText.TextRegex = true;
    // Inverted bounds: at least 100 bytes but at most 10.
    FindCriteria sizes = criteriaFor(root);
    sizes.MinSize = 100;
    sizes.MaxSize = 10;
    FindCriteria dates = criteriaFor(root);
    // A file cannot be modified both after T0 + 10 and before T0.
    dates.ModifiedAfter = T0 + 10;
    dates.ModifiedBefore = T0;
    const Case cases[] = {
        {"no folder", noFolder, FindError::NoFolder, FindError::Field::Folders},
        {"relative folder", relative, FindError::MissingFolder, FindError::Field::Folders},
        {"unclosed class", unclosed, FindError::UnclosedClass, FindError::Field::Names},
        {"bare exclusion", bare, FindError::EmptyPattern, FindError::Field::Names},
        {"names regex", badNames, FindError::BadNamesRegex, FindError::Field::Names},
        {"text regex", badText, FindError::BadTextRegex, FindError::Field::Text},
        {"sizes", sizes, FindError::SizeRange, FindError::Field::Size},
        {"dates", dates, FindError::DateRange, FindError::Field::Dates},
    };
    for (const Case& c : cases) {
        cFileSearch search;
        const common::Status status = search.Start(c.criteria);
        ASSERT_FALSE(status.ok()) << c.what;
        EXPECT_EQ(status.error().code, c.error) << c.what;
        EXPECT_EQ(FindError::FieldOf(status.error().code), c.field) << c.what;
        // A refused search never starts, so Running stays false.
        EXPECT_FALSE(search.Running()) << c.what;
    }
    // The compiler's own words reach the window, with the place it stopped at.
    EXPECT_TRUE(cFileSearch::Check(badNames).error().detail.contains(u"at 4")) << cFileSearch::Check(badNames).error().detail.toStdString();
    // For a glob, the detail is the faulty pattern alone, "[abc", not the whole "*.txt;[abc" text.
    EXPECT_EQ(cFileSearch::Check(unclosed).error().detail, QStringLiteral("[abc"));
}

TEST(FileSearch, SizeAndDateLimits)
{
    const QString root = freshFolder("limits");
    // Sizes and times are 10 bytes at T0, 1000 bytes at T0 + 100 and 100000 bytes at T0 + 200. The
    // rows show both bounds are inclusive: "at least 1000" and "at most 1000" each keep mid.dat,
    // and so does "exactly then", with after and before both at T0 + 100.
    makeTree(root, {{"small.dat", T0, QByteArray(10, 'x')},
                    {"mid.dat", T0 + 100, QByteArray(1000, 'x')},
                    {"big.dat", T0 + 200, QByteArray(100000, 'x')}});
    struct Case {
        const char* what;
        // An empty optional leaves that bound unset.
        std::optional<qint64> least, most, after, before;
        QStringList found;
    } cases[] = {
        {"at least 1000", 1000, {}, {}, {}, {"big.dat", "mid.dat"}},
        {"at most 1000", {}, 1000, {}, {}, {"mid.dat", "small.dat"}},
        {"between", 500, 50000, {}, {}, {"mid.dat"}},
        {"after", {}, {}, T0 + 50, {}, {"big.dat", "mid.dat"}},
        {"before", {}, {}, {}, T0 + 150, {"mid.dat", "small.dat"}},
        {"exactly then", {}, {}, T0 + 100, T0 + 100, {"mid.dat"}},
    };
    for (const Case& c : cases) {
        FindCriteria criteria = criteriaFor(root);
        criteria.MinSize = c.least;
        criteria.MaxSize = c.most;
        criteria.ModifiedAfter = c.after;
        criteria.ModifiedBefore = c.before;
        EXPECT_EQ(searchToEnd(criteria).paths(root), c.found) << c.what;
    }
    // One result checks what a row carries: the size in bytes, the modification time as set, and
    // the folder with its trailing separator, equal to root.
    FindCriteria criteria = criteriaFor(root, QStringLiteral("mid.dat"));
    const FindResults results = searchToEnd(criteria).results;
    ASSERT_EQ(results.size(), 1);
    EXPECT_EQ(results[0].Size, 1000);
    EXPECT_EQ(results[0].Modified, T0 + 100);
    EXPECT_EQ(results[0].Folder, root);
}

// Qt's QStringEncoder writes no byte order mark unless a flag asks for one, so bom is the only
// mark the bytes get; it is empty by default.
QByteArray encoded(const QString& text, QStringConverter::Encoding encoding, const QByteArray& bom = {})
{
    QStringEncoder encoder(encoding);
    return bom + QByteArray(encoder(text));
}

TEST(FileSearch, TextInUtf8Utf16AndLatin1)
{
    const QString root = freshFolder("encodings");
    // The same three lines are saved in four encodings; the match is always on the second line.
    const QString text = QStringLiteral("Erste Zeile\nGrüße aus Köln am Rhein\nletzte Zeile\n");
    writeBytes(root + "utf8.txt", text.toUtf8());
    // Latin-1 stores ü, ß and ö as one byte each, where UTF-8 needs two.
    writeBytes(root + "latin1.txt", text.toLatin1());
    // Byte order marks for little-endian and big-endian UTF-16 go before the text.
    writeBytes(root + "utf16le.txt", encoded(text, QStringConverter::Utf16LE, "\xFF\xFE"));
    writeBytes(root + "utf16be.txt", encoded(text, QStringConverter::Utf16BE, "\xFE\xFF"));
    // Spelled without the umlaut, other.txt is never found by any row.
    writeBytes(root + "other.txt", "Koeln und Rhein\n");
    const QStringList all = {"latin1.txt", "utf16be.txt", "utf16le.txt", "utf8.txt"};
    struct Case {
        const char* what;
        QString needle;
        bool regex, caseSensitive, wholeWords;
        TextEncoding encoding;
        QStringList found;
    } cases[] = {
        {"detected", QStringLiteral("Köln"), false, false, false, TextEncoding::Detect, all},
        {"without case", QStringLiteral("KÖLN AM"), false, false, false, TextEncoding::Detect, all},
        {"with case", QStringLiteral("Köln"), false, true, false, TextEncoding::Detect, all},
        {"with case, other case", QStringLiteral("KÖLN"), false, true, false, TextEncoding::Detect, {}},
        {"ascii", QStringLiteral("aus"), false, true, false, TextEncoding::Detect, all},
        {"latin-1 only", QStringLiteral("Köln"), false, true, false, TextEncoding::Latin1, {"latin1.txt"}},
        {"utf-8 only", QStringLiteral("Köln"), false, true, false, TextEncoding::Utf8, {"utf8.txt"}},
        {"utf-16 only", QStringLiteral("Köln"), false, false, false, TextEncoding::Utf16, {"utf16be.txt", "utf16le.txt"}},
        {"part of a word", QStringLiteral("Köl"), false, false, true, TextEncoding::Detect, {}},
        {"whole word", QStringLiteral("köln"), false, false, true, TextEncoding::Detect, all},
        {"regex", QStringLiteral("K.ln\\s+am"), true, false, false, TextEncoding::Detect, all},
        {"regex at line start", QStringLiteral("^grüße"), true, false, false, TextEncoding::Detect, all},
        {"regex on one line only", QStringLiteral("Zeile.Grüße"), true, false, false, TextEncoding::Detect, {}},
    };
    // A forced encoding finds only files in it. The UTF-8 bytes of ö read as Latin-1 give two
    // other characters, so "Köln" misses; the Utf16 choice takes both byte orders. "regex on one
    // line only" finds nothing although only a newline separates Zeile and Grüße, so a pattern is
    // tried on one line at a time; "^grüße" matches at the start of the second line.
    for (const Case& c : cases) {
        FindCriteria criteria = criteriaFor(root);
        criteria.Text = c.needle;
        criteria.TextRegex = c.regex;
        criteria.CaseSensitive = c.caseSensitive;
        criteria.WholeWords = c.wholeWords;
        criteria.Encoding = c.encoding;
        const SearchOutcome outcome = searchToEnd(criteria);
        EXPECT_EQ(outcome.paths(root), c.found) << c.what;
        for (const FindResult& result : outcome.results) {
            // The first matching line, whatever the file's encoding, with the match marked in it.
            EXPECT_EQ(result.Line, QStringLiteral("Grüße aus Köln am Rhein")) << c.what << " " << result.Name.toStdString();
            // The marked span counts characters of the decoded line, so "Köln" spans four whatever
            // bytes ö took. Only rows searching for "Köln" are checked here, because the others
            // mark different text.
            if (c.needle == u"Köln") {
                EXPECT_EQ(result.Line.mid(result.MatchStart, result.MatchLength), QStringLiteral("Köln")) << c.what;
            }
        }
    }
}

TEST(FileSearch, FindsAMatchAcrossTheBoundaryOfTwoReads)
{
    const QString root = freshFolder("boundary");
    // The line is ASCII, so bytes and characters agree; "the line holds " takes 15 bytes before
    // the needle.
    const QByteArray line = "the line holds NEEDLE-ACROSS here";
    // "NEEDLE-ACROSS" begins five bytes before the second read starts.
    const qint64 at = cTextScanner::BlockSize - 5 - 15;
    QByteArray content;
    // Adds whole 81-byte lines, 80 x's and a newline, while one more still fits before at; after
    // the loop fewer than 81 bytes remain to fill.
    while (content.size() + 81 <= at)
        content += QByteArray(80, 'x') + '\n';
    // A line of y's ends exactly at at. The needle line therefore starts at BlockSize - 20 and the
    // needle at BlockSize - 5, running 8 of its 13 bytes into the second read.
    content += QByteArray(at - content.size() - 1, 'y') + '\n';
    content += line + "\nand more\n" + QByteArray(1000, 'z');
    writeBytes(root + "big.txt", content);
    // Confirms that arithmetic before any search runs.
    ASSERT_EQ(content.indexOf("NEEDLE-ACROSS"), cTextScanner::BlockSize - 5);
    for (const bool caseSensitive : {true, false}) {
        for (const bool regex : {false, true}) {
            FindCriteria criteria = criteriaFor(root);
            criteria.Text = regex ? QStringLiteral("needle-a\\w+") : QStringLiteral("NEEDLE-ACROSS");
            criteria.TextRegex = regex;
            // Regex runs are always without case, since their pattern is lower case. The four runs
            // are therefore the literal with case, the literal without, and the regex twice.
            criteria.CaseSensitive = caseSensitive && !regex;
            const SearchOutcome outcome = searchToEnd(criteria);
            ASSERT_EQ(outcome.results.size(), 1) << caseSensitive << regex;
            const FindResult& result = outcome.results[0];
            // The whole line comes back although it was read in two parts.
            EXPECT_EQ(result.Line, QString::fromLatin1(line));
            EXPECT_EQ(result.Line.mid(result.MatchStart, result.MatchLength), QStringLiteral("NEEDLE-ACROSS"));
        }
    }
}

TEST(FileSearch, BinaryFilesAreSkippedUnlessAsked)
{
    const QString root = freshFolder("binary");
    // The length 26 is given explicitly because the literal holds NUL bytes, where a plain const
    // char* constructor would stop: 1 + 3 + 3 NULs + 19 for " some needle inside".
    writeBytes(root + "program.bin", QByteArray("\x7f" "ELF\0\0\0 some needle inside", 26));
    writeBytes(root + "text.txt", "a needle in text\n");
    FindCriteria criteria = criteriaFor(root);
    criteria.Text = QStringLiteral("needle");
    // By default program.bin, with its NULs, is expected to be passed over.
    EXPECT_EQ(searchToEnd(criteria).paths(root), QStringList{"text.txt"});
    criteria.SearchBinary = true;
    // With SearchBinary on, the same needle is found in it too.
    EXPECT_EQ(searchToEnd(criteria).paths(root), QStringList({"program.bin", "text.txt"}));
}

TEST(FileSearch, FollowedLinksNeverLoopAndEachFolderIsReadOnce)
{
    const QString root = freshFolder("links");
    const QString outside = freshFolder("links-outside");
    writeBytes(root + "a/file.txt", "x");
    writeBytes(outside + "o.txt", "x");
    // a/up points back to root and a/self to a itself, so following either would walk folders
    // already read.
    ASSERT_EQ(::symlink("..", platform::EncodeFileName(root + "a/up").constData()), 0);
    ASSERT_EQ(::symlink(".", platform::EncodeFileName(root + "a/self").constData()), 0);
    // out points by absolute path to a folder outside the tree.
    ASSERT_EQ(::symlink(platform::EncodeFileName(outside).constData(), platform::EncodeFileName(root + "out").constData()), 0);
    FindCriteria criteria = criteriaFor(root, QStringLiteral("*.txt"));
    // Unfollowed links are not entered, so out/o.txt stays unseen.
    EXPECT_EQ(searchToEnd(criteria).paths(root), QStringList{"a/file.txt"});
    criteria.FollowLinks = true;
    const SearchOutcome followed = searchToEnd(criteria);
    // Loops are reported, not run into: the search ends on its own instead of being stopped.
    EXPECT_FALSE(followed.stopped);
    EXPECT_EQ(followed.paths(root), QStringList({"a/file.txt", "out/o.txt"}));
    for (const FindProblem& problem : followed.problems)
        EXPECT_EQ(problem.What, FindProblem::Kind::LinkLoop) << problem.Path.toStdString();
    // Only the two looping links are problems; out, which leads somewhere new, is entered.
    EXPECT_EQ(followed.problemPaths(root), QStringList({"a/self/", "a/up/"}));
}

TEST(FileSearch, UnreadableFoldersAreListedNotSkippedSilently)
{
    const QString root = freshFolder("unreadable");
    writeBytes(root + "open/x.txt", "x");
    writeBytes(root + "closed/y.txt", "x");
    denyReading(root + "closed");
    const SearchOutcome outcome = searchToEnd(criteriaFor(root, QStringLiteral("*.txt")));
    // Access is given back right after the search, before the ASSERT below can end the test with
    // the folder still closed.
    allowReading(root + "closed");
    EXPECT_EQ(outcome.paths(root), QStringList{"open/x.txt"});
    ASSERT_EQ(outcome.problems.size(), 1);
    EXPECT_EQ(outcome.problems[0].What, FindProblem::Kind::UnreadableFolder);
    EXPECT_EQ(outcome.problems[0].Path, root + "closed/");
    // The problem carries errno as it was; EACCES is the no-permission code.
    EXPECT_EQ(outcome.problems[0].Error, EACCES);
    // A folder to search in that is not there is a problem of the same kind.
    const SearchOutcome missing = searchToEnd(criteriaFor(root + "nowhere"));
    ASSERT_EQ(missing.problems.size(), 1);
    // Unlike a relative path, which Start refuses, an absent absolute folder starts a search that
    // reports ENOENT.
    EXPECT_EQ(missing.problems[0].Error, ENOENT);
}

// Runs a program in folder and requires it to end within 60 s with exit code 0, showing its
// standard error otherwise. A failed ASSERT returns from this helper only, so the calling test
// goes on.
void run(const QString& folder, const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    process.start(program, arguments);
    ASSERT_TRUE(process.waitForFinished(60000)) << program.toStdString();
    ASSERT_EQ(process.exitCode(), 0) << program.toStdString() << process.readAllStandardError().toStdString();
}

TEST(FileSearch, MatchesInsideZipAndTarGzMembers)
{
    const QString root = freshFolder("archives");
    const QString source = freshFolder("archives-source");
    writeBytes(source + "docs/readme.txt", "first line\nhello archive world\n");
    writeBytes(source + "docs/other.md", "nothing here\n");
    writeBytes(source + "notes.txt", "an archive note\n");
    // The same docs folder is packed both as a zip and as a tar.gz.
    run(source, "zip", {"-qr", root + "pack.zip", "docs"});
    run(source, "tar", {"czf", root + "pack.tar.gz", "docs"});
    // -k keeps notes.txt. Its .gz is moved into root below, so root holds only archives and no
    // plain .txt.
    run(source, "gzip", {"-k", "notes.txt"});
    // -P sets a password, so this archive's member is encrypted.
    run(source, "zip", {"-q", "-P", "secret", root + "locked.zip", "docs/readme.txt"});
    QFile::rename(source + "notes.txt.gz", root + "notes.txt.gz");
    FindCriteria criteria = criteriaFor(root, QStringLiteral("*.txt"));
    criteria.Text = QStringLiteral("archive");
    // Without SearchArchives nothing matches, because no name in root ends in .txt.
    EXPECT_TRUE(searchToEnd(criteria).paths(root).isEmpty());
    criteria.SearchArchives = true;
    const SearchOutcome outcome = searchToEnd(criteria);
    // A member's path is the archive's path, a backslash, then its path inside the archive with
    // backslashes. A .gz holds one member named after it without the .gz. other.md and
    // locked.zip's member are absent.
    EXPECT_EQ(outcome.paths(root),
              QStringList({"notes.txt.gz\\notes.txt", "pack.tar.gz\\docs\\readme.txt", "pack.zip\\docs\\readme.txt"}));
    for (const FindResult& result : outcome.results) {
        EXPECT_TRUE(result.InArchive());
        EXPECT_TRUE(result.Folder.startsWith(result.Archive + u'\\')) << result.Folder.toStdString();
        if (result.Name == u"readme.txt") {
            EXPECT_EQ(result.Line, QStringLiteral("hello archive world"));
            // This is the member's unpacked size: 11 bytes for "first line\n" and 20 for "hello
            // archive world\n".
            EXPECT_EQ(result.Size, 31);
        }
    }
    // An encrypted member cannot be read: it is listed as such, not passed over in silence.
    ASSERT_EQ(outcome.problems.size(), 1);
    EXPECT_EQ(outcome.problems[0].What, FindProblem::Kind::Encrypted);
    EXPECT_EQ(outcome.problemPaths(root), QStringList{"locked.zip\\docs\\readme.txt"});
    // Names alone, with no text, also reach inside archives.
    criteria.Names = QStringLiteral("*.md");
    criteria.Text.clear();
    EXPECT_EQ(searchToEnd(criteria).paths(root), QStringList({"pack.tar.gz\\docs\\other.md", "pack.zip\\docs\\other.md"}));
}

// A 90 KiB 7z whose one member declares a 1 GiB dictionary and unpacks to 496 MiB of zeros: its
// text is read within the archiver's memory bound and the archive is listed as not searched.
// A sound 7z beside it is searched.
TEST(FileSearch, AnArchiveThatWouldFillTheMemoryIsSkippedAndSaidSo)
{
    const QString root = freshFolder("bomb");
    const QString script = freshFolder("bomb-script") + "zeros.py";
    // The script's text comes from sevenZipOfZeros and is written to disk for python3 to run.
    writeBytes(script, sevenZipOfZeros);
    run(root, "python3", {script, root + "zeros.7z", "250", "36"});
    run(root, "python3", {script, root + "small.7z", "2", "16"});
    // "*" takes every name, and SearchBinary keeps members from being passed over as binary.
    FindCriteria criteria = criteriaFor(root, QStringLiteral("*"));
    criteria.Text = QStringLiteral("needle");
    criteria.SearchArchives = true;
    criteria.SearchBinary = true;
    // VmHWM is the process's peak resident size in KiB, read from /proc/self/status. Its rise over
    // the search must stay under 512 * 1024 KiB, that is 512 MiB.
    const long before = processStatusKiB("VmHWM:");
    const SearchOutcome outcome = searchToEnd(criteria);
    EXPECT_LT(processStatusKiB("VmHWM:") - before, 512 * 1024);
    // Neither archive holds "needle", so searching small.7z lists nothing and reports nothing.
    EXPECT_TRUE(outcome.results.isEmpty());
    ASSERT_EQ(outcome.problemPaths(root), QStringList{"zeros.7z"});
    EXPECT_EQ(outcome.problems[0].What, FindProblem::Kind::SkippedFile);
    // ENOMEM gives the reason the archive was skipped.
    EXPECT_EQ(outcome.problems[0].Error, ENOMEM);
}

TEST(FileSearch, StaysOnOneFileSystemUnlessToldOtherwise)
{
    const QString root = freshFolder("mounts");
    writeBytes(root + "here.txt", "x");
    QDir().mkpath(root + "mnt");
    const QByteArray mountPoint = platform::EncodeFileName(root + "mnt");
    // Mounting needs privileges that many machines refuse; the test is then skipped, not failed.
    if (::mount("none", mountPoint.constData(), "tmpfs", 0, "size=1m") != 0)
        GTEST_SKIP() << "mounting a tmpfs is refused here: " << std::strerror(errno);
    writeBytes(root + "mnt/there.txt", "x");
    FindCriteria criteria = criteriaFor(root, QStringLiteral("*.txt"));
    // criteriaFor leaves OneFileSystem at its default, which the expectation shows is on.
    const QStringList onOne = searchToEnd(criteria).paths(root);
    criteria.OneFileSystem = false;
    const QStringList onBoth = searchToEnd(criteria).paths(root);
    ::umount2(mountPoint.constData(), MNT_DETACH);
    EXPECT_EQ(onOne, QStringList{"here.txt"});
    EXPECT_EQ(onBoth, QStringList({"here.txt", "mnt/there.txt"}));
}

TEST(FileSearch, TheKernelsOwnFileSystemsAreNeverWalked)
{
    // Lines in the /proc/self/mountinfo format. After the id, parent and device come the root, the
    // mount point and the options; after "-" comes the type. \040 is the octal escape for a space
    // in a mount point.
    const cMountMap map = cMountMap::FromMountInfo(
        "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
        "23 22 0:5 / /proc rw,nosuid shared:2 - proc proc rw\n"
        "24 22 0:6 / /sys rw shared:3 - sysfs sysfs rw\n"
        "25 22 0:7 / /home/me/with\\040blank rw - tmpfs none rw\n");
    ASSERT_NE(map.TypeOf("/proc"), nullptr);
    EXPECT_TRUE(cMountMap::IsPseudo(*map.TypeOf("/proc")));
    EXPECT_TRUE(cMountMap::IsPseudo(*map.TypeOf("/sys")));
    // The escape is undone: the mount point is looked up with a real space.
    EXPECT_FALSE(cMountMap::IsPseudo(*map.TypeOf("/home/me/with blank")));
    // /home is not a mount point in the map, so TypeOf gives null rather than the type of the /
    // mount that holds it.
    EXPECT_EQ(map.TypeOf("/home"), nullptr);
    // The real machine's /proc and /sys are left out even when other file systems are searched
    // (one level down: whatever else the machine mounts deeper is no business of this test).
    FindCriteria criteria = criteriaFor(QStringLiteral("/"), QStringLiteral("cmdline;self;kernel"));
    criteria.Kind = FindKind::Both;
    criteria.OneFileSystem = false;
    // Depth 1 limits the walk to the files in / and one level below it.
    criteria.MaxDepth = 1;
    for (const FindResult& result : searchToEnd(criteria).results)
        EXPECT_FALSE(result.Folder.startsWith(u"/proc/") || result.Folder.startsWith(u"/sys/")) << result.Path().toStdString();
}

TEST(FileSearch, StopEndsALargeSearchAtOnceAndItsThreadsSoonAfter)
{
    const QString root = freshFolder("large");
    // Each file is 27 bytes × 40 = 1080 bytes, with 500 files in each of 40 folders: 20000 files.
    const QByteArray text = QByteArray("lorem ipsum dolor sit amet\n").repeated(40);
    for (int folder = 0; folder < 40; ++folder) {
        const QByteArray path = platform::EncodeFileName(root + QStringLiteral("d%1/").arg(folder));
        ASSERT_EQ(::mkdir(path.constData(), 0755), 0);
        for (int file = 0; file < 500; ++file) {
            const int fd = ::open((path + "f" + QByteArray::number(file)).constData(), O_WRONLY | O_CREAT, 0644);
            ASSERT_EQ(::write(fd, text.constData(), size_t(text.size())), text.size());
            ::close(fd);
        }
    }
    // Seen through a share that answers each look after 2 ms, the search cannot end before the
    // test stops it; a quiet machine reads the local files before the first progress report.
    duopane::test::SlowMount slow(root, freshFolder("large-slow"), 2);
    // Without the slow mount the local tree is searched, and the ASSERT on Running below may fail
    // if the search ends first.
    FindCriteria criteria = criteriaFor(slow.mounted() ? slow.mountPoint() + QLatin1Char('/') : root);
    // Text found nowhere makes every file be read to its end and lists nothing.
    criteria.Text = QStringLiteral("never in these files");
    cFileSearch search;
    int finished = 0;
    bool listedAfterFinish = false;
    QObject::connect(&search, &cFileSearch::Finished, [&] { ++finished; });
    // Set if a Listed signal ever arrives after Finished has fired.
    QObject::connect(&search, &cFileSearch::Listed, [&] { listedAfterFinish = listedAfterFinish || finished > 0; });
    QSignalSpy progress(&search, &cFileSearch::Progress);
    ASSERT_TRUE(search.Start(criteria).ok());
    // Stop is tried only once the search has reported progress, so it is surely under way.
    ASSERT_TRUE(progress.wait(60000));
    ASSERT_TRUE(search.Running()) << "the search ended before it could be stopped";
    // ThreadsRunning is a static count over all searches.
    ASSERT_GT(cFileSearch::ThreadsRunning(), 0);
    QElapsedTimer clock;
    clock.start();
    search.Stop();
    // Stopped for its owner before Stop returns; its threads follow at their next check.
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(search.Running());
    EXPECT_TRUE(waitUntil([] { return cFileSearch::ThreadsRunning() == 0; }));
    std::printf("threads ended %lld ms after Stop\n", static_cast<long long>(clock.elapsed()));
    // Lets anything the threads queued after Stop be delivered before the final checks.
    QTest::qWait(100);
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(listedAfterFinish);
}

} // namespace
