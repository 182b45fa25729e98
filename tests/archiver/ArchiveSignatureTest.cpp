// Archives told by their first bytes when their name says nothing: every kind made by its own
// tool and renamed without an extension, and files that are no archive, a pipe among them.
#include "platform/archive/ArchiveSignature.h"

#include "tests/archiver/ArchiveFixture.h"
#include "tests/archiver/RarWriter.h"

#include <QFile>

#include <sys/stat.h>

using namespace duopane::test;
using platform::ArchiveFormat;

namespace {

// One case: a name that is also the test suffix, the command that makes the archive, and the
// format its contents must be read as.
struct Made {
    const char* name;
    const char* make;  // shell command in src/; $A is the archive
    ArchiveFormat format;
};

// Output of gzip, bzip2 and compress all counts as Tar, and lzma output counts as Xz. Tools that
// add their own extension write to $A.<ext>, and the result is moved to the bare name.
// zip_behind_a_stub puts 3000 random bytes before the ZIP, so the signature is not at offset 0.
const Made made[] = {
    {"tar", "tar -cf \"$A\" a.txt", ArchiveFormat::Tar},
    {"v7_tar", "tar --format=v7 -cf \"$A\" a.txt", ArchiveFormat::Tar},
    {"gzip", "tar -czf \"$A\" a.txt", ArchiveFormat::Tar},
    {"bzip2", "bzip2 -c a.txt > \"$A\"", ArchiveFormat::Tar},
    {"compress", "compress -c a.txt > \"$A\"", ArchiveFormat::Tar},
    {"xz", "tar -cJf \"$A\" a.txt", ArchiveFormat::Xz},
    {"lzma", "xz --format=lzma -c a.txt > \"$A\"", ArchiveFormat::Xz},
    {"zstd", "tar --zstd -cf \"$A\" a.txt", ArchiveFormat::Zstd},
    {"lz4", "lz4 -q -c a.txt > \"$A\"", ArchiveFormat::Lz4},
    {"lzip", "lzip -c a.txt > \"$A\"", ArchiveFormat::Lzip},
    {"sevenzip", "7z a -bd \"$A.7z\" a.txt > /dev/null && mv \"$A.7z\" \"$A\"", ArchiveFormat::SevenZip},
    {"zip", "zip -q \"$A.zip\" a.txt && mv \"$A.zip\" \"$A\"", ArchiveFormat::Zip},
    {"zip_behind_a_stub", "zip -q x.zip a.txt && (head -c 3000 /dev/urandom; cat x.zip) > \"$A\"", ArchiveFormat::Zip},
    {"iso", "genisoimage -quiet -R -o \"$A\" .", ArchiveFormat::Iso},
    {"cpio", "echo a.txt | cpio -o -H newc --quiet > \"$A\"", ArchiveFormat::Cpio},
    {"cpio_odc", "echo a.txt | cpio -o -H odc --quiet > \"$A\"", ArchiveFormat::Cpio},
    {"ar", "ar rc \"$A\" a.txt", ArchiveFormat::Ar},
    {"xar", "bsdtar --format xar -cf \"$A\" a.txt", ArchiveFormat::Xar},
    {"cab", "gcab -c \"$A\" a.txt", ArchiveFormat::Cab},
    {"arj", "arj a -y \"$A.arj\" a.txt > /dev/null && mv \"$A.arj\" \"$A\"", ArchiveFormat::Arj},
};

class MadeTest : public ArchiveFixture, public ::testing::WithParamInterface<Made> {};

TEST_P(MadeTest, IsToldByItsFirstBytes)
{
    // The single input file: 300 copies of a 10-byte line, 3000 bytes in all.
    writeFile(QStringLiteral("src/a.txt"), QByteArray("some text\n").repeated(300));
    const QString archive = path(QStringLiteral("archive"));
    QString script = QString::fromLatin1(GetParam().make);
    ASSERT_EQ(run(QStringLiteral("sh"), {QStringLiteral("-c"), script.replace(QLatin1String("$A"), archive)},
                  path(QStringLiteral("src"))),
        0);
    // The bare name "archive" says nothing, so the format has to come from the contents alone.
    EXPECT_FALSE(platform::NameTellsFileType(archive));
    EXPECT_EQ(platform::ArchiveFormatOfFile(archive), GetParam().format);
}

INSTANTIATE_TEST_SUITE_P(Kinds, MadeTest, ::testing::ValuesIn(made),
    [](const auto& info) { return std::string(info.param.name); });

class SignatureTest : public ArchiveFixture {};

TEST_F(SignatureTest, RarAndDebianPackagesAreTold)
{
    // RarWriter's output must be read as Rar.
    writeFile(QStringLiteral("rar"), RarWriter::archive({{"a.txt", "alpha"}}));
    EXPECT_EQ(platform::ArchiveFormatOfFile(path(QStringLiteral("rar"))), ArchiveFormat::Rar);
    writeFile(QStringLiteral("pkg/DEBIAN/control"), "Package: x\nVersion: 1\nArchitecture: all\nMaintainer: a <a@b>\n"
                                                    "Description: x\n");
    writeFile(QStringLiteral("pkg/usr/share/x/a.txt"), "alpha\n");
    // dpkg-deb writes a Debian package, which is an ar archive, to "package" with no extension. It
    // must be told as Ar.
    ASSERT_EQ(run(QStringLiteral("dpkg-deb"), {QStringLiteral("--build"), QStringLiteral("--root-owner-group"),
                  path(QStringLiteral("pkg")), path(QStringLiteral("package"))}, {}),
        0);
    EXPECT_EQ(platform::ArchiveFormatOfFile(path(QStringLiteral("package"))), ArchiveFormat::Ar);
}

TEST_F(SignatureTest, WhatIsNoArchiveIsToldSoWithoutWaiting)
{
    writeFile(QStringLiteral("README"), "Read me first.\n");
    writeFile(QStringLiteral("empty"), "");
    // 100000 bytes of 0x01 carry no known signature, so this file is None like the text, the empty
    // file and the missing path.
    writeFile(QStringLiteral("binary"), QByteArray(100000, '\x01'));
    EXPECT_EQ(platform::ArchiveFormatOfFile(path(QStringLiteral("README"))), ArchiveFormat::None);
    EXPECT_EQ(platform::ArchiveFormatOfFile(path(QStringLiteral("empty"))), ArchiveFormat::None);
    EXPECT_EQ(platform::ArchiveFormatOfFile(path(QStringLiteral("binary"))), ArchiveFormat::None);
    EXPECT_EQ(platform::ArchiveFormatOfFile(path(QStringLiteral("missing"))), ArchiveFormat::None);
    // A pipe nobody writes to: opening it must not wait for a writer.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path(QStringLiteral("pipe"))).constData(), 0600), 0);
    EXPECT_EQ(platform::ArchiveFormatOfFile(path(QStringLiteral("pipe"))), ArchiveFormat::None);
}

TEST_F(SignatureTest, ANameThatSaysWhatTheFileIsIsBelieved)
{
    writeFile(QStringLiteral("src/a.txt"), "alpha\n");
    // x.zip is made in the work folder from src/a.txt and then copied under the names below.
    run(QStringLiteral("zip"), {QStringLiteral("-q"), path(QStringLiteral("x.zip")), QStringLiteral("a.txt")},
        path(QStringLiteral("src")));
    // A ZIP named as a picture or a text is that to the user: no archive window opens on it.
    for (const QString& name : {QStringLiteral("photo.png"), QStringLiteral("notes.txt")}) {
        QFile::copy(path(QStringLiteral("x.zip")), path(name));
        EXPECT_EQ(platform::ArchiveFormatOfFile(path(name)), ArchiveFormat::None) << qPrintable(name);
    }
    // A name no type claims says nothing.
    QFile::copy(path(QStringLiteral("x.zip")), path(QStringLiteral("backup.zzq9")));
    // An extension that no type claims leaves the contents to decide, so the copy reads as Zip.
    EXPECT_EQ(platform::ArchiveFormatOfFile(path(QStringLiteral("backup.zzq9"))), ArchiveFormat::Zip);
}

} // namespace
