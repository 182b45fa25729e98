// Packing through the LHA and CAB command lines; the standard tools read what we write.
#include "archiver/engine/cUnCab.h"
#include "archiver/engine/cUnLHA.h"

#include "tests/archiver/ArchiveFixture.h"

#include <QDir>

#include <cstdio>

using namespace duopane::test;

namespace {

class PackTest : public ArchiveFixture {
protected:
    void SetUp() override
    {
        ArchiveFixture::SetUp();
        makeSampleTree(QStringLiteral("src"));
        // The default list covers three forms of entry, one per CRLF-ended line: a folder with a
        // trailing backslash, a bare name, and a name in double quotes.
        writeFile(QStringLiteral("DPX3.tmp"), "docs\\\r\nreadme.txt\r\n\"empty.dat\"\r\n");
    }
    // " archive src/ @list": what follows the switches.
    QString tail(const QString& archive, const QString& list = QStringLiteral("DPX3.tmp"))
    {
        // Builds the part of a command line after the switches, as " <archive> <src/> @<list>",
        // each name passed through path(). The leading space lets a caller append it straight
        // after a switch string that has no trailing space, as the move tests do. For example,
        // tail("new.cab") gives a space, the path of new.cab, a space, the path of src/, then " @"
        // and the path of DPX3.tmp.
        return QLatin1Char(' ') + path(archive) + QLatin1Char(' ') + path(QStringLiteral("src/")) + QStringLiteral(" @")
            + path(list);
    }
    // Only whether prefixToDrop is empty matters: if it is not, each line keeps just its text
    // before the first space, so "docs\a.txt 12 ..." becomes "docs\a.txt". Lines are trimmed and
    // sorted, so the order a tool prints in does not affect the comparison.
    QStringList lines(const QByteArray& text, const QString& prefixToDrop = {})
    {
        QStringList out;
        for (QString line : QString::fromUtf8(text).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            if (!prefixToDrop.isEmpty())
                line = line.section(QLatin1Char(' '), 0, 0);
            out << line.trimmed();
        }
        out.sort();
        return out;
    }
};

// Set beside the next test, -r makes the packer descend into docs\img and -k keeps the folder part
// of each name. That is why gcab lists "docs\img\a.png" here and a bare "a.txt" there.
TEST_F(PackTest, CabinetIsReadByCabextractAndGcab)
{
    cUnCab cab;
    cab.setCommandLine(QStringLiteral("-a -mz -k -r") + tail(QStringLiteral("new.cab")));
    ASSERT_EQ(cab.ReturnCode(), 0) << qPrintable(cab.ErrString());
    QByteArray out;
    // On failure, cabextract's own test output is printed.
    EXPECT_EQ(run(QStringLiteral("cabextract"), {QStringLiteral("-t"), path(QStringLiteral("new.cab"))}, {}, &out), 0) << out.constData();
    ASSERT_EQ(run(QStringLiteral("gcab"), {QStringLiteral("-l"), path(QStringLiteral("new.cab"))}, {}, &out), 0);
    EXPECT_EQ(lines(out, QStringLiteral(" ")),
        (QStringList {"docs\\a.txt", "docs\\img\\a.png", "empty.dat", "readme.txt"}));
    // And our own reader takes it back.
    EXPECT_EQ(cab.SetArcFile(path(QStringLiteral("new.cab"))), 4);
    cab.setCommandLine(QStringLiteral("-x -v -o ") + path(QStringLiteral("new.cab")) + QLatin1Char(' ')
        + path(QStringLiteral("out/")) + QStringLiteral(" *.*"));
    ASSERT_EQ(cab.ReturnCode(), 0);
    EXPECT_EQ(readFile(QStringLiteral("out/docs/img/a.png")), readFile(QStringLiteral("src/docs/img/a.png")));
}

TEST_F(PackTest, CabinetWithoutRecurseOrFolderNames)
{
    cUnCab cab;
    cab.setCommandLine(QStringLiteral("-a -mz") + tail(QStringLiteral("flat.cab")));
    ASSERT_EQ(cab.ReturnCode(), 0) << qPrintable(cab.ErrString());
    QByteArray out;
    ASSERT_EQ(run(QStringLiteral("gcab"), {QStringLiteral("-l"), path(QStringLiteral("flat.cab"))}, {}, &out), 0);
    EXPECT_EQ(lines(out, QStringLiteral(" ")), (QStringList {"a.txt", "empty.dat", "readme.txt"}));
}

TEST_F(PackTest, LhaArchiveIsReadByLhasa)
{
    // Text, random bytes and long runs: literals, matches, several blocks and a stored member.
    QByteArray mixed;
    // A fixed seed with this multiply-and-add step gives the same bytes on every run; each byte
    // comes from the top eight bits of the state.
    quint32 seed = 12345;
    for (int i = 0; i < 300000; ++i) {
        seed = seed * 1103515245u + 12345u;
        // Text and random bytes alternate in blocks of 5000: a block is random when (i / 5000) % 3
        // is 0, so i = 0..4999 is random and i = 5000..14999 cycles the 27-character phrase, whose
        // closing null the index never reaches.
        mixed += (i / 5000) % 3 == 0 ? char(seed >> 24) : char("lorem ipsum dolor sit amet "[i % 27]);
    }
    writeFile(QStringLiteral("src/docs/mixed.bin"), mixed);
    // Random bytes that do not shrink, so the packer keeps noise.bin as a stored -lh0- member, as
    // checked at the end.
    QByteArray noise;
    for (int i = 0; i < 5000; ++i) {
        seed = seed * 1103515245u + 12345u;
        noise += char(seed >> 24);
    }
    writeFile(QStringLiteral("src/noise.bin"), noise);
    // Replaces the fixture's list so that noise.bin is packed too.
    writeFile(QStringLiteral("DPX3.tmp"), "docs\\\r\nreadme.txt\r\nnoise.bin\r\n\"empty.dat\"\r\n");
    cUnLHA lha;
    lha.setCommandLine(QStringLiteral("a -r2 -a1 -x1 ") + tail(QStringLiteral("new.lzh")));
    ASSERT_EQ(lha.ReturnCode(), 0) << qPrintable(lha.ErrString());
    QByteArray out;
    EXPECT_EQ(run(QStringLiteral("lhasa"), {QStringLiteral("t"), path(QStringLiteral("new.lzh"))}, {}, &out), 0) << out.constData();
    QDir().mkpath(path(QStringLiteral("byLhasa")));
    // lhasa extracts into its working folder, so byLhasa is created first.
    ASSERT_EQ(run(QStringLiteral("lhasa"), {QStringLiteral("xq"), path(QStringLiteral("new.lzh"))}, path(QStringLiteral("byLhasa")), &out), 0) << out.constData();
    EXPECT_EQ(filesBelow(path(QStringLiteral("byLhasa"))),
        (QStringList {"docs/a.txt", "docs/img/a.png", "docs/mixed.bin", "empty.dat", "noise.bin", "readme.txt"}));
    for (const QString& f : filesBelow(path(QStringLiteral("byLhasa"))))
        EXPECT_EQ(readFile(QStringLiteral("byLhasa/") + f), readFile(QStringLiteral("src/") + f)) << qPrintable(f);
    EXPECT_EQ(QFileInfo(path(QStringLiteral("byLhasa/docs/a.txt"))).lastModified(), QDateTime(QDate(2004, 3, 7), QTime(14, 5, 6)));

    const int count = lha.SetArcFile(path(QStringLiteral("new.lzh")));
    // Six files plus the folder entries docs and docs\img.
    EXPECT_EQ(count, 8);  // six files and two folders
    for (int i = 0; i < count; ++i) {
        // The reader splits each member into a bare FileName and a FilePath ending in a backslash.
        // The date reads as YY/MM/DD.
        if (lha.FileName(i) == QLatin1String("a.txt")) {
            EXPECT_EQ(lha.FileType(i), QStringLiteral("-lh5-"));
            EXPECT_EQ(lha.FilePath(i), QStringLiteral("docs\\"));
            EXPECT_EQ(lha.FileDate(i), QStringLiteral("04/03/07"));
        }
        if (lha.FileName(i) == QLatin1String("noise.bin")) {
            EXPECT_EQ(lha.FileType(i), QStringLiteral("-lh0-"));
        }
    }
}

TEST_F(PackTest, LhaUpdateFreshenAndDelete)
{
    cUnLHA lha;
    lha.setCommandLine(QStringLiteral("a -r2 -a1 -x1 ") + tail(QStringLiteral("u.lzh")));
    ASSERT_EQ(lha.ReturnCode(), 0);
    // The newer time marks readme.txt as changed since it was packed. new.txt is not yet a member
    // at all.
    writeFile(QStringLiteral("src/readme.txt"), "changed", QDateTime(QDate(2011, 5, 5), QTime(5, 5, 6)));
    writeFile(QStringLiteral("src/new.txt"), "new");
    writeFile(QStringLiteral("DPX4.tmp"), "readme.txt\r\nnew.txt\r\n");
    const QString list = QStringLiteral(" @") + path(QStringLiteral("DPX4.tmp"));
    lha.setCommandLine(QStringLiteral("f -x1 ") + path(QStringLiteral("u.lzh")) + QLatin1Char(' ') + path(QStringLiteral("src/")) + list);
    ASSERT_EQ(lha.ReturnCode(), 0);
    // Freshen replaces only members that are already in the archive and older, so it takes
    // readme.txt and skips new.txt. OutPut lists each file handled on a line of its own.
    EXPECT_EQ(lha.OutPut(), QStringLiteral("readme.txt\n"));
    lha.setCommandLine(QStringLiteral("u -x1 ") + path(QStringLiteral("u.lzh")) + QLatin1Char(' ') + path(QStringLiteral("src/")) + list);
    ASSERT_EQ(lha.ReturnCode(), 0);
    // Update then adds the missing new.txt; readme.txt is already current and is left alone.
    EXPECT_EQ(lha.OutPut(), QStringLiteral("new.txt\n"));
    // A forward-slash mask removes everything under docs, and empty.dat goes by name. Extraction
    // afterwards finds just the two files that u and f put in.
    writeFile(QStringLiteral("DPX5.tmp"), "docs/*.*\r\nempty.dat\r\n");
    lha.setCommandLine(QStringLiteral("d ") + path(QStringLiteral("u.lzh")) + QStringLiteral(" @") + path(QStringLiteral("DPX5.tmp")));
    ASSERT_EQ(lha.ReturnCode(), 0) << qPrintable(lha.ErrString());
    QByteArray out;
    EXPECT_EQ(run(QStringLiteral("lhasa"), {QStringLiteral("t"), path(QStringLiteral("u.lzh"))}, {}, &out), 0) << out.constData();
    lha.setCommandLine(QStringLiteral("x -a1 -c1 -f1 -jp1 -+ -m1 ") + path(QStringLiteral("u.lzh")) + QLatin1Char(' ')
        + path(QStringLiteral("out/")) + QStringLiteral(" *.*"));
    ASSERT_EQ(lha.ReturnCode(), 0) << qPrintable(lha.ErrString());
    EXPECT_EQ(filesBelow(path(QStringLiteral("out"))), (QStringList {"new.txt", "readme.txt"}));
    EXPECT_EQ(readFile(QStringLiteral("out/readme.txt")), QByteArray("changed"));
}

// The archive lies inside the folder it packs. A move must neither pack it into itself nor delete
// it with the sources.
TEST_F(PackTest, LhaMoveOfTheFolderThatHoldsTheArchiveKeepsTheArchive)
{
    writeFile(QStringLiteral("DPX6.tmp"), "docs\\\r\n");
    const QString command = tail(QStringLiteral("src/docs/own.lzh"), QStringLiteral("DPX6.tmp"));
    cUnLHA lha;
    lha.setCommandLine(QStringLiteral("a -r2 -a1 -x1") + command);
    ASSERT_EQ(lha.ReturnCode(), 0) << qPrintable(lha.ErrString());
    // The move repeats the add over an archive that already holds the members. Afterwards the
    // sources are gone, but own.lzh is kept and is not one of its own members.
    lha.setCommandLine(QStringLiteral("m -r2 -a1 -x1") + command);
    ASSERT_EQ(lha.ReturnCode(), 0) << qPrintable(lha.ErrString());
    ASSERT_TRUE(exists(QStringLiteral("src/docs/own.lzh")));
    QByteArray out;
    EXPECT_EQ(run(QStringLiteral("lha"), {QStringLiteral("t"), path(QStringLiteral("src/docs/own.lzh"))}, {}, &out), 0) << out.constData();
    EXPECT_FALSE(out.contains("own.lzh")) << out.constData();
    EXPECT_FALSE(exists(QStringLiteral("src/docs/a.txt")));
}

// On this file system "a\b" is one file name, not a path. The list entry must pick that file and
// not the file b inside folder a.
TEST_F(PackTest, LhaMoveTakesANameWithABackslashAsItIs)
{
    writeFile(QStringLiteral("src/a\\b"), "the chosen one");
    writeFile(QStringLiteral("src/a/b"), "must stay");
    writeFile(QStringLiteral("DPX7.tmp"), "a\\b\r\n");
    cUnLHA lha;
    lha.setCommandLine(QStringLiteral("m -x1") + tail(QStringLiteral("lit.lzh"), QStringLiteral("DPX7.tmp")));
    ASSERT_EQ(lha.ReturnCode(), 0) << qPrintable(lha.ErrString());
    EXPECT_FALSE(exists(QStringLiteral("src/a\\b")));
    EXPECT_EQ(readFile(QStringLiteral("src/a/b")), QByteArray("must stay"));
}

// The second run finds own.cab inside docs. The expected listing shows the cabinet has left itself
// out.
TEST_F(PackTest, CabinetLeavesItselfOut)
{
    writeFile(QStringLiteral("DPX8.tmp"), "docs\\\r\n");
    const QString command = QStringLiteral("-a -mz -k -r") + tail(QStringLiteral("src/docs/own.cab"), QStringLiteral("DPX8.tmp"));
    cUnCab cab;
    cab.setCommandLine(command);
    ASSERT_EQ(cab.ReturnCode(), 0) << qPrintable(cab.ErrString());
    cab.setCommandLine(command);
    ASSERT_EQ(cab.ReturnCode(), 0) << qPrintable(cab.ErrString());
    QByteArray out;
    ASSERT_EQ(run(QStringLiteral("gcab"), {QStringLiteral("-l"), path(QStringLiteral("src/docs/own.cab"))}, {}, &out), 0);
    EXPECT_EQ(lines(out, QStringLiteral(" ")), (QStringList {"docs\\a.txt", "docs\\img\\a.png"}));
}

TEST_F(PackTest, LhaMoveOfAFolderHoldingANameNotInTheSystemEncodingFailsAndMovesNothing)
{
    // The name is built from raw bytes and created with fopen, so the Qt name conversion is
    // bypassed. The checks below compare raw byte paths for the same reason.
    const QByteArray odd = QFile::encodeName(path(QStringLiteral("src/docs"))) + "/caf\xe9.txt";
    FILE* file = std::fopen(odd.constData(), "w");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
    writeFile(QStringLiteral("DPX9.tmp"), "docs\\\r\n");
    cUnLHA lha;
    lha.setCommandLine(QStringLiteral("m -r2 -x1") + tail(QStringLiteral("odd.lzh"), QStringLiteral("DPX9.tmp")));
    // The move must fail as a whole: every entry under docs, a.txt included, is still on disk.
    EXPECT_NE(lha.ReturnCode(), 0);
    EXPECT_EQ(pathsBelow(QFile::encodeName(path(QStringLiteral("src/docs")))),
        (QList<QByteArray> {"a.txt", "caf\xe9.txt", "img", "img/a.png"}));
}

// Each listed name is quoted. A line feed or a quote inside the quotes belongs to the name and
// must not split or shorten it.
TEST_F(PackTest, LhaMoveTakesListedNamesWithLineFeedsOrQuotesWhole)
{
    struct Case {
        QString name;            // the file to move, as listed
        QStringList lookalikes;  // files the name could be misread as, which must stay
    };
    const QList<Case> cases {
        {QStringLiteral("a\nb"), {QStringLiteral("a"), QStringLiteral("b")}},
        {QStringLiteral("say \"hi\""), {QStringLiteral("say hi")}},
    };
    // Every case reuses DPX9.tmp and q.lzh with a fresh driver. The lookalikes are written beside
    // the chosen file, so a misread name would move one of them.
    for (const Case& c : cases) {
        writeFile(QStringLiteral("src/") + c.name, "the chosen one");
        for (const QString& other : c.lookalikes)
            writeFile(QStringLiteral("src/") + other, "must stay");
        // For "say "hi"" the inner quotes stay part of the name, which must not be read as "say
        // hi".
        writeFile(QStringLiteral("DPX9.tmp"), "\"" + c.name.toUtf8() + "\"\r\n");
        cUnLHA lha;
        lha.setCommandLine(QStringLiteral("m -x1") + tail(QStringLiteral("q.lzh"), QStringLiteral("DPX9.tmp")));
        ASSERT_EQ(lha.ReturnCode(), 0) << qPrintable(lha.ErrString());
        EXPECT_FALSE(exists(QStringLiteral("src/") + c.name)) << qPrintable(c.name);
        for (const QString& other : c.lookalikes)
            EXPECT_EQ(readFile(QStringLiteral("src/") + other), QByteArray("must stay")) << qPrintable(other);
    }
}

// The first add packs readme.txt and docs\a.txt. The second names empty.dat and docs\a.txt again
// after that file has changed.
TEST_F(PackTest, CabinetAddingKeepsTheMembersThereAndReplacesTheSameNames)
{
    writeFile(QStringLiteral("DPX10.tmp"), "readme.txt\r\ndocs\\a.txt\r\n");
    writeFile(QStringLiteral("DPX11.tmp"), "empty.dat\r\ndocs\\a.txt\r\n");
    cUnCab cab;
    cab.setCommandLine(QStringLiteral("-a -mz -k") + tail(QStringLiteral("add.cab"), QStringLiteral("DPX10.tmp")));
    ASSERT_EQ(cab.ReturnCode(), 0) << qPrintable(cab.ErrString());
    writeFile(QStringLiteral("src/docs/a.txt"), "second version");
    cab.setCommandLine(QStringLiteral("-a -mz -k") + tail(QStringLiteral("add.cab"), QStringLiteral("DPX11.tmp")));
    ASSERT_EQ(cab.ReturnCode(), 0) << qPrintable(cab.ErrString());
    QByteArray out;
    ASSERT_EQ(run(QStringLiteral("gcab"), {QStringLiteral("-l"), path(QStringLiteral("add.cab"))}, {}, &out), 0);
    // readme.txt is kept from the first add, and docs\a.txt appears once, in its second version.
    EXPECT_EQ(lines(out, QStringLiteral(" ")), (QStringList {"docs\\a.txt", "empty.dat", "readme.txt"}));
    QDir().mkpath(path(QStringLiteral("byCabextract")));
    ASSERT_EQ(run(QStringLiteral("cabextract"), {QStringLiteral("-q"), path(QStringLiteral("add.cab"))},
                  path(QStringLiteral("byCabextract")), &out), 0) << out.constData();
    EXPECT_EQ(readFile(QStringLiteral("byCabextract/docs/a.txt")), QByteArray("second version"));
    EXPECT_EQ(readFile(QStringLiteral("byCabextract/readme.txt")), readFile(QStringLiteral("src/readme.txt")));
    // A member that is only kept keeps the file's modification time as well as its bytes.
    EXPECT_EQ(QFileInfo(path(QStringLiteral("byCabextract/readme.txt"))).lastModified(),
        QFileInfo(path(QStringLiteral("src/readme.txt"))).lastModified());
}

TEST_F(PackTest, CabinetAddingToADamagedCabinetFailsAndLeavesIt)
{
    // The content starts with the cabinet signature but holds no cabinet. Adding must fail without
    // rewriting it.
    writeFile(QStringLiteral("bad.cab"), "MSCF but not a cabinet");
    cUnCab cab;
    cab.setCommandLine(QStringLiteral("-a -mz -k -r") + tail(QStringLiteral("bad.cab")));
    EXPECT_NE(cab.ReturnCode(), 0);
    EXPECT_EQ(readFile(QStringLiteral("bad.cab")), QByteArray("MSCF but not a cabinet"));
}

// Without folder names (-x0), docs\a.txt and docs\img\a.txt would both be stored as a.txt.
TEST_F(PackTest, LhaMoveWithoutFolderNamesKeepsTheFileItCouldNotPack)
{
    writeFile(QStringLiteral("src/docs/img/a.txt"), "same name, other folder");
    writeFile(QStringLiteral("DPX12.tmp"), "docs\\\r\n");
    cUnLHA lha;
    lha.setCommandLine(QStringLiteral("m -r2 -x0") + tail(QStringLiteral("flat.lzh"), QStringLiteral("DPX12.tmp")));
    ASSERT_EQ(lha.ReturnCode(), 0) << qPrintable(lha.ErrString());
    QByteArray out;
    ASSERT_EQ(run(QStringLiteral("lha"), {QStringLiteral("l"), path(QStringLiteral("flat.lzh"))}, {}, &out), 0) << out.constData();
    // Only one a.txt gets packed, and exactly one file stays under src/docs: the one that was not
    // packed, while a.png and the packed a.txt are moved.
    EXPECT_EQ(out.count("a.txt"), 1) << out.constData();
    EXPECT_EQ(filesBelow(path(QStringLiteral("src/docs"))).size(), 1);
}

} // namespace
