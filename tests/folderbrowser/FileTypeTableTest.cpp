// The file-type table: extensions by type name from the MIME database, and shown names given back
// their hidden extensions on a real folder.
#include "folderbrowser/cFileTypeTable.h"

#include "platform/shell/FileTypes.h"

#include <QDir>
#include <QFile>
#include <QMimeDatabase>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Splits the text Extensions returns, entries such as ".jpg" each followed by "\r\n", into a list.
// SkipEmptyParts drops the empty piece after the final "\r\n", so an unknown type gives an empty
// list.
QStringList extensionsOf(const QString& typeName)
{
    return cFileTypeTable::Extensions(typeName).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

class FileTypeTable : public ::testing::Test {
protected:
    // The table is static and shared by every test in the suite. It is loaded once here and
    // cleared after the last test, so a test that calls Clear must call Load again before it ends.
    static void SetUpTestSuite() { cFileTypeTable::Load(); }
    static void TearDownTestSuite() { cFileTypeTable::Clear(); }

    // Creates an empty file in the test's folder. A failed ASSERT here ends only this helper; the
    // calling test goes on.
    void touch(const QString& name)
    {
        QFile file(folder + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << name.toStdString();
    }
    // The text the folder view shows in its Type column for an item of the folder.
    QString typeText(const QString& name) { return platform::FileTypes::typeNameOfPath(folder + name, false); }
    // Checks that the returned text equals shown as it stands after the call, then hands back
    // shown. A case passes only if the call's answer and its second argument agree.
    QString completed(QString shown, const QString& type)
    {
        const QString answer = cFileTypeTable::CompleteName(folder, shown, type);
        EXPECT_EQ(answer, shown) << "the answer is the completed name";
        return shown;
    }

    // Declared before folder because members are built in declaration order and folder reads
    // dir.path().
    QTemporaryDir dir;
    QString folder = dir.path() + u'/';
};

} // namespace

TEST_F(FileTypeTable, ListsATypesExtensionsInTheDatabasesOrder)
{
    const QMimeDatabase db;
    for (const char* mime : {"image/jpeg", "text/html"}) {
        const QMimeType type = db.mimeTypeForName(QString::fromLatin1(mime));
        SCOPED_TRACE(mime);
        // The type name comes from the type's preferred suffix: for image/jpeg, "x." plus its
        // preferred suffix.
        const QString typeName = platform::FileTypes::typeNameOfPath(QStringLiteral("x.") + type.preferredSuffix(), true);
        ASSERT_FALSE(typeName.isEmpty());
        const QStringList listed = extensionsOf(typeName);
        // The type's own extensions, in the database's order, with nothing out of place between them.
        qsizetype at = -1;
        for (const QString& suffix : type.suffixes()) {
            const qsizetype found = listed.indexOf(u'.' + suffix);
            EXPECT_GT(found, at) << suffix.toStdString();
            at = found;
        }
        // Every listed extension must map back to this same type, so none from another type has
        // slipped in.
        for (const QString& extension : listed)
            EXPECT_EQ(platform::FileTypes::typeNameOfPath(QStringLiteral("x") + extension, true), typeName) << extension.toStdString();
        EXPECT_TRUE(cFileTypeTable::Extensions(typeName).endsWith(QStringLiteral("\r\n")));
    }
    EXPECT_EQ(cFileTypeTable::Extensions(QStringLiteral("No such type")), QString());
}

TEST_F(FileTypeTable, LoadsOnceAndClearEmptiesIt)
{
    const QString type = platform::FileTypes::typeNameOfPath(QStringLiteral("x.html"), true);
    const QString before = cFileTypeTable::Extensions(type);
    cFileTypeTable::Load();
    EXPECT_EQ(cFileTypeTable::Extensions(type), before) << "a second load adds nothing";
    cFileTypeTable::Clear();
    EXPECT_FALSE(cFileTypeTable::IsLoaded());
    EXPECT_EQ(cFileTypeTable::Extensions(type), QString());
    cFileTypeTable::Load();
    EXPECT_EQ(cFileTypeTable::Extensions(type), before);
}

TEST_F(FileTypeTable, CompletesShownNamesAsTheRulesSay)
{
    // Both types need at least two extensions, for the "first listed wins" and "a folder is no
    // file" cases below.
    const QString jpeg = typeText(QStringLiteral("probe.jpg"));
    const QStringList jpegExtensions = extensionsOf(jpeg);
    ASSERT_GE(jpegExtensions.size(), 2);
    const QString html = typeText(QStringLiteral("probe.html"));
    const QStringList htmlExtensions = extensionsOf(html);
    ASSERT_GE(htmlExtensions.size(), 2);

    touch(QStringLiteral("report.txt"));
    touch(QStringLiteral("notes.txt"));
    touch(QStringLiteral("notes.txt.txt"));
    // The second-listed extension is created first, so the winner below cannot be explained by
    // creation order.
    touch(QStringLiteral("photo") + jpegExtensions[1]);
    touch(QStringLiteral("photo") + jpegExtensions[0]);
    touch(QStringLiteral("page") + htmlExtensions[1]);
    // A folder takes the first-listed html name, leaving only the second-listed file to fit.
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("page") + htmlExtensions[0]));
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("backup.zip")));
    // An extension with no known type, so its type text lists no extensions.
    touch(QStringLiteral("odd.qqqz"));

    const QString text = typeText(QStringLiteral("report.txt"));
    const struct {
        QString shown;
        QString type;
        QString result;
    } cases[] = {
        {"report", text, "report.txt"},                                  // hidden extension given back
        {"notes.txt", text, "notes.txt"},                                // already carries it
        {"photo", jpeg, "photo" + jpegExtensions[0]},                    // both exist: the first listed wins
        {"page", html, "page" + htmlExtensions[1]},                      // a folder of that name is no file
        {"backup.zip", platform::FileTypes::folderTypeName(), "backup.zip"},   // folders keep their names
        {"odd", typeText(QStringLiteral("odd.qqqz")), "odd"},            // a type without extensions
        {"report", "", "report"},                                        // no type text
        {"missing", text, "missing"},                                    // no file fits
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown.toStdString() + " / " + c.type.toStdString());
        EXPECT_EQ(completed(c.shown, c.type), c.result);
    }
}

// Without the table, the hidden extension is not given back. Loading again restores the answer and
// also leaves the table filled for later tests.
TEST_F(FileTypeTable, AnEmptyTableLeavesNamesAlone)
{
    touch(QStringLiteral("report.txt"));
    const QString text = typeText(QStringLiteral("report.txt"));
    cFileTypeTable::Clear();
    EXPECT_EQ(completed(QStringLiteral("report"), text), QStringLiteral("report"));
    cFileTypeTable::Load();
    EXPECT_EQ(completed(QStringLiteral("report"), text), QStringLiteral("report.txt"));
}
