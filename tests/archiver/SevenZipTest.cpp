// 7z archives encrypted by the 7z program itself: headers and members, or members alone. The
// password is asked once per archive, a wrong one is refused and leaves nothing behind.
#include "archiver/engine/cUn7Zip.h"

#include "tests/archiver/ArchiveFixture.h"
#include "tests/support/ScriptedPrompt.h"

#include <QFileInfo>

using namespace duopane::test;
using platform::QuestionKind;

namespace {

// The bool parameter chooses whether 7z encrypts the headers as well as the member data (-mhe=on)
// or only the data.
class SevenZipTest : public ArchiveFixture, public ::testing::WithParamInterface<bool> {
protected:
    // An archive of src/ encrypted with "secret"; headers too when the parameter says so.
    QString makeEncrypted()
    {
        makeSampleTree(QStringLiteral("src"));
        const QString archive = path(QStringLiteral("enc.7z"));
        const QString headers = GetParam() ? QStringLiteral("-mhe=on") : QStringLiteral("-mhe=off");
        // 7z's -p without a value makes it ask for the password, so printf feeds it on standard
        // input. Running in src/ keeps the stored names relative.
        EXPECT_EQ(run(QStringLiteral("sh"), {QStringLiteral("-c"),
                      QStringLiteral("printf 'secret\\n' | 7z a -bd -p %1 \"%2\" readme.txt docs empty.dat > /dev/null")
                          .arg(headers, archive)},
                      path(QStringLiteral("src"))),
            0);
        return archive;
    }
    void extract(cUn7Zip& driver, const QString& archive, const QString& folder)
    {
        driver.setCommandLine(QStringLiteral(" -x -y ") + archive + u' ' + path(folder + u'/') + QStringLiteral(" *.*"));
    }
    void TearDown() override
    {
        // Fails the test when a scripted prompt answer was never used, so a question the driver
        // should have asked but did not is caught.
        EXPECT_TRUE(prompt().allAnswered());
        ArchiveFixture::TearDown();
    }
};

const QStringList sampleFiles {"docs/a.txt", "docs/img/a.png", "empty.dat", "readme.txt"};

TEST_P(SevenZipTest, ThePasswordIsAskedOnceForListingAndExtraction)
{
    const QString archive = makeEncrypted();
    prompt().expect(QuestionKind::InputBox, QStringLiteral("enc.7z"), 1, QStringLiteral("secret"));
    cUn7Zip driver;
    ASSERT_TRUE(driver.CheckArchive(archive));
    // Six entries: the four sample files plus the docs and docs/img folders.
    EXPECT_EQ(driver.SetArcFile(archive), 6);
    extract(driver, archive, QStringLiteral("out"));
    ASSERT_EQ(driver.ReturnCode(), 0) << qPrintable(driver.ErrString());
    // A single question covers CheckArchive, SetArcFile and the extraction together, so the driver
    // keeps the password for the whole archive.
    EXPECT_EQ(prompt().asked().size(), 1);
    EXPECT_EQ(filesBelow(path(QStringLiteral("out"))), sampleFiles);
    for (const QString& f : sampleFiles)
        EXPECT_EQ(readFile(QStringLiteral("out/") + f), readFile(QStringLiteral("src/") + f)) << qPrintable(f);
    EXPECT_EQ(QFileInfo(path(QStringLiteral("out/docs/img/a.png"))).lastModified(),
        QDateTime(QDate(2004, 3, 7), QTime(14, 5, 6)));
}

TEST_P(SevenZipTest, AWrongPasswordIsRefusedAndNothingIsWritten)
{
    const QString archive = makeEncrypted();
    prompt().expect(QuestionKind::InputBox, QStringLiteral("enc.7z"), 1, QStringLiteral("wrong"));
    // After the wrong password the driver asks again with a message containing "not correct". This
    // answer gives no password, so the run must end with 0x8007 and an empty out folder.
    prompt().expect(QuestionKind::InputBox, QStringLiteral("not correct"), 2);
    cUn7Zip driver;
    extract(driver, archive, QStringLiteral("out"));
    EXPECT_EQ(driver.ReturnCode(), 0x8007) << qPrintable(driver.ErrString());
    EXPECT_TRUE(filesBelow(path(QStringLiteral("out"))).isEmpty());
}

TEST_P(SevenZipTest, TheRightPasswordAfterAWrongOneUnpacks)
{
    const QString archive = makeEncrypted();
    prompt().expect(QuestionKind::InputBox, QStringLiteral("enc.7z"), 1, QStringLiteral("wrong"));
    // Here the second question gets the right password, and extraction goes on to write every
    // sample file.
    prompt().expect(QuestionKind::InputBox, QStringLiteral("not correct"), 1, QStringLiteral("secret"));
    cUn7Zip driver;
    extract(driver, archive, QStringLiteral("out"));
    ASSERT_EQ(driver.ReturnCode(), 0) << qPrintable(driver.ErrString());
    EXPECT_EQ(filesBelow(path(QStringLiteral("out"))), sampleFiles);
}

// Instance names come from the parameter, so the two header modes show up separately in the test
// output.
INSTANTIATE_TEST_SUITE_P(Headers, SevenZipTest, ::testing::Bool(),
    [](const auto& info) { return info.param ? std::string("encrypted_headers") : std::string("plain_headers"); });

} // namespace
