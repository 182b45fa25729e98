// Packages as archives: a Debian package shows its control and data tarballs, an RPM its files,
// each listed and extracted as bsdtar does.
#include "archiver/engine/cUnTar.h"

#include "tests/archiver/ArchiveFixture.h"

#include <QDir>

using namespace duopane::test;

namespace {

class PackageArchiveTest : public ArchiveFixture {
protected:
    // Joins each entry's FilePath and FileName into one slash-separated path. A FilePath of a lone
    // backslash stands for the archive root and adds nothing, so a root entry keeps just its name.
    // Entries with an empty FileName are skipped.
    QStringList listed(cArchiverDriver& driver, const QString& archive)
    {
        QStringList names;
        // SetArcFile's return value serves as the entry count, so zero or a negative value yields
        // an empty list.
        const int count = driver.SetArcFile(archive);
        for (int i = 0; i < count; ++i)
            if (!driver.FileName(i).isEmpty())
                names << QString((driver.FilePath(i) == QLatin1String("\\") ? QString() : driver.FilePath(i))
                    + driver.FileName(i)).replace(u'\\', u'/');
        // Sorted so that the expectations do not depend on the order in which the driver lists
        // members.
        names.sort();
        return names;
    }
    // Extracts everything with the driver and with bsdtar; both trees must be the same, byte for byte.
    void expectSameExtraction(cArchiverDriver& driver, const QString& archive)
    {
        // The target folder ends in a slash, and the mask *.* asks for every member.
        driver.setCommandLine(QStringLiteral(" xvfo ") + archive + u' ' + path(QStringLiteral("ours/")) + QStringLiteral(" *.*"));
        ASSERT_EQ(driver.ReturnCode(), 0) << qPrintable(driver.ErrString());
        QDir().mkpath(path(QStringLiteral("peer")));
        // bsdtar's -C needs the folder to exist, hence the mkpath above.
        ASSERT_EQ(run(QStringLiteral("bsdtar"), {QStringLiteral("-xf"), archive, QStringLiteral("-C"), path(QStringLiteral("peer"))}), 0);
        const QStringList files = filesBelow(path(QStringLiteral("peer")));
        // Without this check, two empty trees would pass the comparisons below.
        EXPECT_FALSE(files.isEmpty());
        EXPECT_EQ(filesBelow(path(QStringLiteral("ours"))), files);
        for (const QString& f : files)
            EXPECT_EQ(readFile(QStringLiteral("ours/") + f), readFile(QStringLiteral("peer/") + f)) << qPrintable(f);
    }
};

TEST_F(PackageArchiveTest, DebianPackageShowsItsControlAndDataTarballs)
{
    writeFile(QStringLiteral("pkg/DEBIAN/control"), "Package: sample\nVersion: 1.0\nArchitecture: all\n"
                                                    "Maintainer: Someone <someone@example.org>\nDescription: a sample\n");
    writeFile(QStringLiteral("pkg/usr/share/doc/sample/readme.txt"), QByteArray("read me\n").repeated(100));
    // -Zxz makes dpkg-deb compress both inner tarballs with xz, which is why the listing expects
    // names ending in .tar.xz.
    ASSERT_EQ(run(QStringLiteral("dpkg-deb"), {QStringLiteral("--build"), QStringLiteral("--root-owner-group"), QStringLiteral("-Zxz"),
                  path(QStringLiteral("pkg")), path(QStringLiteral("sample.deb"))}),
        0);
    cUnTar driver;
    EXPECT_TRUE(driver.CheckArchive(path(QStringLiteral("sample.deb"))));
    EXPECT_EQ(listed(driver, path(QStringLiteral("sample.deb"))),
        (QStringList {"control.tar.xz", "data.tar.xz", "debian-binary"}));
    expectSameExtraction(driver, path(QStringLiteral("sample.deb")));
    // The data tarball extracted from it is an archive of ours in turn.
    cUnTar inner;
    // Reads the tarball that the extraction above wrote into ours/, so this depends on
    // expectSameExtraction having succeeded.
    EXPECT_EQ(listed(inner, path(QStringLiteral("ours/data.tar.xz"))), QStringList {"usr/share/doc/sample/readme.txt"});
}

TEST_F(PackageArchiveTest, RpmShowsItsFiles)
{
    writeFile(QStringLiteral("rpm/SOURCES/hello.txt"), "hello from an rpm\n");
    writeFile(QStringLiteral("rpm/SPECS/sample.spec"),
        "Name: sample\nVersion: 1.0\nRelease: 1\nSummary: a sample\nLicense: MIT\nBuildArch: noarch\n"
        "%description\na sample\n%install\nmkdir -p %{buildroot}/usr/share/sample\n"
        "cp %{_sourcedir}/hello.txt %{buildroot}/usr/share/sample/\n%files\n/usr/share/sample/hello.txt\n");
    QByteArray output;
    // rpmbuild may be absent or unable to build here, so a failure skips the test and shows its
    // output instead of failing. _topdir points its build tree at rpm/.
    if (run(QStringLiteral("rpmbuild"), {QStringLiteral("-bb"), QStringLiteral("--quiet"), QStringLiteral("--define"),
            QStringLiteral("_topdir ") + path(QStringLiteral("rpm")), path(QStringLiteral("rpm/SPECS/sample.spec"))},
            {}, &output)
        != 0)
        GTEST_SKIP() << "rpmbuild could not build the package: " << output.constData();
    // The name follows rpmbuild's Name-Version-Release.BuildArch pattern, filled with the spec's
    // values.
    const QString package = path(QStringLiteral("rpm/RPMS/noarch/sample-1.0-1.noarch.rpm"));
    cUnTar driver;
    EXPECT_TRUE(driver.CheckArchive(package));
    EXPECT_EQ(listed(driver, package), QStringList {"usr/share/sample/hello.txt"});
    expectSameExtraction(driver, package);
    // Checks the content against the source as well, not only against bsdtar.
    EXPECT_EQ(readFile(QStringLiteral("ours/usr/share/sample/hello.txt")), QByteArray("hello from an rpm\n"));
}

} // namespace
