// Packing to 7z, tar.xz and tar.zst through their libraries' commands, checked by each format's
// own tool and unpacked again by bsdtar; a 7z with a password is encrypted, headers too.
#include "archiver/engine/cUn7Zip.h"
#include "archiver/engine/cUnTar.h"

#include "tests/archiver/ArchiveFixture.h"
#include "tests/support/ScriptedPrompt.h"

#include <QDir>

#include <functional>
#include <memory>
#include <unistd.h>

using namespace duopane::test;
using platform::QuestionKind;

namespace {

// One packing setup: a factory for a fresh driver, the archive's file name, the command switches
// and a shell check run against the result.
struct Packer {
    const char* name;
    std::function<std::unique_ptr<cArchiverDriver>()> driver;
    const char* archive;
    const char* command;  // before the archive, the base folder and the list
    const char* verify;   // shell command checking $A with the format's own tool
};

std::unique_ptr<cArchiverDriver> sevenZip() { return std::make_unique<cUn7Zip>(); }
std::unique_ptr<cArchiverDriver> tar() { return std::make_unique<cUnTar>(); }

// For 7z, -l0 must give stored members: that check requires Method = Copy before testing the
// archive.
const Packer packers[] = {
    {"sevenzip", sevenZip, "out.7z", "-a -r -s -l6", "7z t \"$A\""},
    {"sevenzip_stored", sevenZip, "out.7z", "-a -r -s -l0", "7z l -slt \"$A\" | grep -q '^Method = Copy' && 7z t \"$A\""},
    {"sevenzip_high", sevenZip, "out.7z", "-a -r -s -l9", "7z t \"$A\""},
    {"tar_xz", tar, "out.tar.xz", "cvf -r -s -l6", "xz -t \"$A\""},
    {"tar_xz_low", tar, "out.tar.xz", "cvf -r -s -l0", "xz -t \"$A\""},
    {"tar_zst", tar, "out.tar.zst", "cvf -r -s -l6", "zstd -q -t \"$A\""},
    {"tar_zst_high", tar, "out.tar.zst", "cvf -r -s -l9", "zstd -q -t \"$A\""},
};

class PackTest : public ArchiveFixture, public ::testing::WithParamInterface<Packer> {
protected:
    // The list goes through list.txt in CRLF lines; the command line is the switches, the archive,
    // the base folder with a trailing slash, then @ and the list file.
    int pack(cArchiverDriver& driver, const QString& command, const QString& archive, const QString& list)
    {
        writeFile(QStringLiteral("list.txt"), list.toUtf8());
        driver.setCommandLine(command + u' ' + archive + u' ' + path(QStringLiteral("src/")) + QStringLiteral(" @")
            + path(QStringLiteral("list.txt")));
        return driver.ReturnCode();
    }
    // $A becomes the archive path, and the result is the shell's exit status with the tool's
    // output thrown away.
    int verify(const QString& archive)
    {
        QString script = QString::fromLatin1(GetParam().verify);
        return run(QStringLiteral("sh"), {QStringLiteral("-c"), script.replace(QLatin1String("$A"), archive) + QStringLiteral(" > /dev/null")});
    }
    QStringList unpackedByBsdtar(const QString& archive, const QString& folder)
    {
        // bsdtar -C needs the folder to exist before it unpacks.
        QDir().mkpath(path(folder));
        EXPECT_EQ(run(QStringLiteral("bsdtar"), {QStringLiteral("-xf"), archive, QStringLiteral("-C"), path(folder)}), 0);
        return filesBelow(path(folder));
    }
};

const QStringList sampleFiles {"docs/a.txt", "docs/img/a.png", "empty.dat", "readme.txt"};

TEST_P(PackTest, PacksWhatTheFormatsOwnToolAccepts)
{
    makeSampleTree(QStringLiteral("src"));
    writeFile(QStringLiteral("src/.hidden"), "hidden\n");
    const QString archive = path(QLatin1String(GetParam().archive));
    auto driver = GetParam().driver();
    // The list names docs as a folder, taken recursively, and the dot file .hidden.
    ASSERT_EQ(pack(*driver, QLatin1String(GetParam().command), archive, QStringLiteral("readme.txt\r\ndocs\r\nempty.dat\r\n.hidden\r\n")), 0)
        << qPrintable(driver->ErrString());
    EXPECT_EQ(verify(archive), 0);
    EXPECT_EQ(unpackedByBsdtar(archive, QStringLiteral("back")), QStringList {".hidden"} + sampleFiles);
    for (const QString& f : sampleFiles)
        EXPECT_EQ(readFile(QStringLiteral("back/") + f), readFile(QStringLiteral("src/") + f)) << qPrintable(f);
    EXPECT_EQ(QFileInfo(path(QStringLiteral("back/docs/img/a.png"))).lastModified(),
        QDateTime(QDate(2004, 3, 7), QTime(14, 5, 6)));
    // Adding to it keeps what is there and replaces what is given again.
    writeFile(QStringLiteral("src/readme.txt"), "changed\n");
    writeFile(QStringLiteral("src/more.txt"), "more\n");
    // The second run on the same archive gives a changed readme.txt and a new more.txt; everything
    // packed before must still come back.
    ASSERT_EQ(pack(*driver, QLatin1String(GetParam().command), archive, QStringLiteral("readme.txt\r\nmore.txt\r\n")), 0)
        << qPrintable(driver->ErrString());
    EXPECT_EQ(verify(archive), 0);
    EXPECT_EQ(unpackedByBsdtar(archive, QStringLiteral("again")),
        (QStringList {".hidden", "docs/a.txt", "docs/img/a.png", "empty.dat", "more.txt", "readme.txt"}));
    EXPECT_EQ(readFile(QStringLiteral("again/readme.txt")), QByteArray("changed\n"));
}

TEST_P(PackTest, AFailedPackLeavesTheOldArchiveAsItWas)
{
    makeSampleTree(QStringLiteral("src"));
    const QString archive = path(QLatin1String(GetParam().archive));
    auto driver = GetParam().driver();
    ASSERT_EQ(pack(*driver, QLatin1String(GetParam().command), archive, QStringLiteral("readme.txt\r\n")), 0);
    const QByteArray before = readFile(QLatin1String(GetParam().archive));
    // Packing with -a -Q is expected to give 0x801C and must leave the archive untouched.
    EXPECT_EQ(pack(*driver, QStringLiteral("-a -Q"), archive, QStringLiteral("readme.txt\r\n")), 0x801C);
    // An unreadable source file fails the run; the archive there stays whole.
    writeFile(QStringLiteral("src/locked.txt"), "x");
    // With no permissions the file cannot be read, except by root, so the failing pack is only
    // checked for a user other than root.
    QFile::setPermissions(path(QStringLiteral("src/locked.txt")), {});
    if (::geteuid() != 0) {
        EXPECT_NE(pack(*driver, QLatin1String(GetParam().command), archive, QStringLiteral("locked.txt\r\n")), 0);
    }
    EXPECT_EQ(readFile(QLatin1String(GetParam().archive)), before);
    // No file matching *DPX-*, hidden ones included, may be left in the work folder after the
    // failed runs.
    EXPECT_EQ(QDir(path(QString())).entryList({QStringLiteral("*DPX-*")}, QDir::Files | QDir::Hidden), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Packers, PackTest, ::testing::ValuesIn(packers),
    [](const auto& info) { return std::string(info.param.name); });

class EncryptedPackTest : public ArchiveFixture {};

TEST_F(EncryptedPackTest, APasswordEncryptsMembersAndHeaders)
{
    makeSampleTree(QStringLiteral("src"));
    writeFile(QStringLiteral("list.txt"), "readme.txt\r\ndocs\r\nempty.dat\r\n");
    const QString archive = path(QStringLiteral("secret.7z"));
    // The password question is expected once, as an input box mentioning secret.7z, and is
    // answered with "pass word".
    prompt().expect(QuestionKind::InputBox, QStringLiteral("secret.7z"), 1, QStringLiteral("pass word"));
    cUn7Zip driver;
    driver.setCommandLine(QStringLiteral("-a -r -s -p -l6 ") + archive + u' ' + path(QStringLiteral("src/")) + QStringLiteral(" @")
        + path(QStringLiteral("list.txt")));
    ASSERT_EQ(driver.ReturnCode(), 0) << qPrintable(driver.ErrString());
    EXPECT_TRUE(prompt().allAnswered());
    // Without the password not even the names can be read; with it the archive tests sound.
    QByteArray refused;
    // With the wrong password piped in, 7z must fail to list and print no member name, since the
    // headers are encrypted.
    EXPECT_NE(run(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("printf 'wrong\\n' | 7z l \"%1\"").arg(archive)}, {}, &refused), 0);
    EXPECT_FALSE(refused.contains("readme.txt"));
    QByteArray technical;
    ASSERT_EQ(run(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("printf 'pass word\\n' | 7z l -slt \"%1\"").arg(archive)}, {},
                  &technical),
        0);
    // The technical listing names 7zAES as the method.
    EXPECT_TRUE(technical.contains("7zAES")) << technical.constData();
    EXPECT_EQ(run(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("printf 'pass word\\n' | 7z t \"%1\" > /dev/null").arg(archive)}), 0);
    // And our own reading takes it back with the password.
    prompt().expect(QuestionKind::InputBox, QStringLiteral("secret.7z"), 1, QStringLiteral("pass word"));
    driver.setCommandLine(QStringLiteral(" -x -y ") + archive + u' ' + path(QStringLiteral("back/")) + QStringLiteral(" *.*"));
    ASSERT_EQ(driver.ReturnCode(), 0) << qPrintable(driver.ErrString());
    EXPECT_EQ(filesBelow(path(QStringLiteral("back"))), sampleFiles);
    EXPECT_EQ(readFile(QStringLiteral("back/docs/a.txt")), readFile(QStringLiteral("src/docs/a.txt")));
}

} // namespace
