// The private folders members are brought out to, and the check that keeps every name from the
// archive inside its folder.
#include "archiver/engine/ArchiverState.h"
#include "archiver/engine/mArcExtract.h"
#include "tests/archiver/ArchiveFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace duopane::test;

namespace {

// One case is a name as an archive might carry it, plus whether PathInside must accept it.
struct InsideCase {
    const char* relative;
    bool inside;
};

// The cases cover both separators and ".." that stays inside or leaves. They also cover absolute
// and empty names, parents not yet created, and the two links the test makes: "in" points to docs
// inside the folder, and "out" points outside it, even as the last part of a name.
const InsideCase insideCases[] = {
    {"a.txt", true}, {"docs\\b.txt", true}, {"docs/img/c.png", true}, {"docs/../a.txt", true},
    {"in/x.txt", true},            // a link that stays in the folder
    {"new/deeper/x.txt", true},    // not there yet
    {"..", false}, {"../x.txt", false}, {"..\\x.txt", false}, {"a/../../x.txt", false}, {"/etc/passwd", false},
    {"", false}, {"out/x.txt", false},  // a link that leads out
    {"out", false},
};

class ExtractFolderTest : public ArchiveFixture {
protected:
    void SetUp() override
    {
        ArchiveFixture::SetUp();
        tempFolder = path(QStringLiteral("temp/"));
    }
    QString tempFolder;
};

} // namespace

TEST_F(ExtractFolderTest, PrivateFoldersAreNewAndTheUsersAlone)
{
    const QString one = mArcExtract::MakePrivateFolder(tempFolder);
    const QString two = mArcExtract::MakePrivateFolder(tempFolder);
    ASSERT_FALSE(one.isEmpty());
    EXPECT_NE(one, two);
    for (const QString& folder : {one, two}) {
        EXPECT_TRUE(folder.startsWith(path(QStringLiteral("temp/DPXm-"))));
        EXPECT_TRUE(folder.endsWith(u'/'));
        // The User bits are masked off; what remains must be exactly owner read, write and
        // execute, with nothing for group or others.
        EXPECT_EQ(QFileInfo(folder).permissions() & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
            QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // An empty temp folder makes MakePrivateFolder return an empty string instead of a folder.
    tempFolder.clear();
    EXPECT_TRUE(mArcExtract::MakePrivateFolder(tempFolder).isEmpty());
}

TEST_F(ExtractFolderTest, NamesStayInsideByTextAndOnDisk)
{
    const QString folder = mArcExtract::MakePrivateFolder(tempFolder);
    QDir().mkpath(folder + QStringLiteral("docs/img"));
    QDir().mkpath(path(QStringLiteral("outside")));
    ASSERT_TRUE(QFile::link(path(QStringLiteral("outside")), folder + QStringLiteral("out")));
    ASSERT_TRUE(QFile::link(folder + QStringLiteral("docs"), folder + QStringLiteral("in")));
    for (const InsideCase& c : insideCases) {
        // An accepted name comes back as a path beginning with the folder; a rejected one comes
        // back empty.
        const QString found = mArcExtract::PathInside(folder, QString::fromUtf8(c.relative));
        EXPECT_EQ(!found.isEmpty(), c.inside) << c.relative;
        if (c.inside) {
            EXPECT_TRUE(found.startsWith(folder)) << c.relative;
        }
    }
}
