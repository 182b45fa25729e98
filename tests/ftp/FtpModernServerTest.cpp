// What a server of today offers, against pyftpdlib on loopback: listings through MLSD, EPSV and
// EPRT, over IPv6 too, and the fall-backs when the server refuses what it announced.
#include "ftp/engine/mFTPMain.h"
#include "tests/ftp/FtpTestClient.h"
#include "tests/ftp/ListingTimes.h"
#include "tests/ftp/PyFtpServer.h"
#include "tests/ftp/TestFiles.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLocale>
#include <QTcpServer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>

using namespace duopane::test;

namespace {

// The commands the client sent, as its log shows them.
QStringList sent(const FtpTestClient& client, const QString& verb)
{
    // Only log lines of colour Blue count as commands sent, matched by prefix on the verb.
    QStringList lines;
    for (const auto& [colour, text] : client.host.log) {
        if (colour == FtpLogColour::Blue && text.startsWith(verb))
            lines.append(text);
    }
    return lines;
}

// Sets both the access and modification times to the given instant in whole seconds; false when
// utime fails, so the caller can ASSERT on it.
bool setModified(const QString& path, const QDateTime& when)
{
    const utimbuf times{when.toSecsSinceEpoch(), when.toSecsSinceEpoch()};
    return ::utime(QFile::encodeName(path).constData(), &times) == 0;
}

// The file's type and permission bits as ls writes them ("-rw-r--r--").
QString modeOf(const QString& path)
{
    // Zeroed so no field holds garbage; on a stat failure "<missing>" can never equal an ls-style
    // mode, so the comparison fails visibly.
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return QStringLiteral("<missing>");
    QString text = S_ISDIR(status.st_mode) ? QStringLiteral("d") : QStringLiteral("-");
    // Walks bits 8 down to 0: "xwr"[bit % 3] maps 8 to 'r', 7 to 'w', 6 to 'x', and so on, so mode
    // 0644 gives "-rw-r--r--"; only the nine permission bits are shown.
    for (int bit = 8; bit >= 0; --bit)
        text += (status.st_mode & (1u << bit)) ? QLatin1Char("xwr"[bit % 3]) : QLatin1Char('-');
    return text;
}

bool ipv6Loopback()
{
    // The probe listens on ::1 at a port the system picks and closes when it leaves scope; failure
    // to bind means no IPv6 loopback.
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHostIPv6, 0);
}

} // namespace

TEST(FtpModernServer, MlsdListsExactSizesUtcTimesTypesAndWholeNames)
{
    // Held for the whole test, so the local time of the expected date and of the listed one are
    // formed while it exists.
    const EastOfUtc zone;
    PyFtpServer server;
    ASSERT_TRUE(server.isRunning()) << "pyftpdlib did not start";
    // A time a year or more ago: LIST would give its day only.
    const QDateTime modified(QDate(2021, 3, 4), QTime(5, 6, 7), Qt::UTC);
    // Names carry ';', '=', double and leading blanks, non-ASCII letters and a leading dot, each
    // with its own size so a mix-up between entries shows as a wrong size.
    const struct {
        const char* name;
        qsizetype size;
    } files[] = {
        {"big.bin", 1234567}, {".hidden", 3}, {"semi;colon.txt", 4}, {"equals=sign;type=dir.txt", 5},
        {"two  blanks .txt", 6}, {" leading blank", 7}, {"naïve файл.txt", 8},
    };
    for (const auto& file : files)
        server.writeFile(QString::fromUtf8(file.name), pattern(file.size, 1));
    // Only big.bin is given the old time; the others keep the time they were written, so only its
    // date is checked.
    ASSERT_TRUE(setModified(server.root() + "big.bin", modified));
    ASSERT_TRUE(QDir().mkpath(server.root() + "folder"));

    // Runs the whole check twice on fresh connections, because ShowHidden must be set before
    // logging on.
    for (const bool showHidden : {false, true}) {
        SCOPED_TRACE(showHidden ? "hidden files shown" : "hidden files not shown");
        FtpTestClient client(server.port());
        client.params.ShowHidden = showHidden;
        ASSERT_TRUE(client.logOn());
        const cFTPList* list = client.list("/");
        ASSERT_NE(list, nullptr);
        // Exactly one MLSD and no LIST: the listing came wholly through MLSD.
        EXPECT_EQ(sent(client, "MLSD").size(), 1);
        EXPECT_TRUE(sent(client, "LIST").isEmpty());
        // Seven files plus "folder", minus ".hidden" when hidden names are off: 6 + 1 = 7 hidden
        // off, 7 + 1 = 8 shown.
        EXPECT_EQ(list->FileNumb(), int(std::size(files)) + (showHidden ? 1 : 0));
        for (const auto& file : files) {
            const QString name = QString::fromUtf8(file.name);
            const int at = client.indexOf(*list, name);
            if (name.startsWith('.') && !showHidden) {
                EXPECT_EQ(at, -1);
                continue;
            }
            ASSERT_GE(at, 0) << file.name;
            // SizeFromText turns the shown text back into a number, so digit grouping does not
            // matter here.
            EXPECT_EQ(mFTPMain::SizeFromText(list->FileSize(at)), file.size) << file.name;
            EXPECT_FALSE(list->IsFolder(at)) << file.name;
            // The expected attributes come from the server's own file through stat, so the listed
            // mode must match the real one.
            EXPECT_EQ(list->FileAttr(at), modeOf(server.root() + name)) << file.name;
        }
        const int big = client.indexOf(*list, "big.bin");
        ASSERT_GE(big, 0);
        // Compared as std::string so a failure prints both texts; the expectation is the UTC time
        // turned into local time.
        EXPECT_EQ(list->FileDate(big).toStdString(), shortDateTime(modified.toLocalTime()).toStdString());
        const int folder = client.indexOf(*list, "folder");
        ASSERT_GE(folder, 0);
        EXPECT_TRUE(list->IsFolder(folder));
        // A folder's path is the listed folder "/" plus its name and a trailing slash.
        EXPECT_EQ(list->Path(folder), "/folder/");
        EXPECT_EQ(list->FileAttr(folder), modeOf(server.root() + "folder"));
    }
}

TEST(FtpModernServer, ATreeDownloadsThroughMlsdListings)
{
    PyFtpServer server;
    ASSERT_TRUE(server.isRunning()) << "pyftpdlib did not start";
    // Keys are paths below the server root and, the same, below the local target; the tree holds a
    // hidden file, a hidden folder, a folder named with ';' and '=', a nested non-ASCII name and
    // an empty file.
    const QMap<QString, QByteArray> tree = {
        {"tree/a.bin", pattern(100000, 1)},
        {"tree/.profile", pattern(10, 2)},
        {"tree/sub;dir=x/b c.bin", pattern(25397, 3)},
        {"tree/sub;dir=x/deeper/ünï.txt", pattern(1, 4)},
        {"tree/.hidden dir/inside", pattern(2000, 5)},
        {"tree/empty.txt", {}},
    };
    for (auto it = tree.cbegin(); it != tree.cend(); ++it)
        server.writeFile(it.key(), it.value());
    FtpTestClient client(server.port());
    ASSERT_TRUE(client.logOn());
    QTemporaryDir local;
    // On failure the whole session log is printed.
    ASSERT_TRUE(client.downloadTransferList(local.path(), {"/tree/"})) << client.host.logText().toStdString();
    EXPECT_EQ(filesBelow(local.path()), tree);
    // One MLSD per folder: tree, "sub;dir=x", "deeper" and ".hidden dir", and not one LIST.
    EXPECT_EQ(sent(client, "MLSD").size(), 4);
    EXPECT_TRUE(sent(client, "LIST").isEmpty());
}

TEST(FtpModernServer, ARefusedMlsdListsWithListForTheRestOfTheSession)
{
    // The server announces MLST in FEAT, checked next, yet refuses MLSD when asked.
    PyFtpServer server({.refused = {QStringLiteral("MLSD")}});
    ASSERT_TRUE(server.isRunning()) << "pyftpdlib did not start";
    server.writeFile("pub/a.txt", "a");
    server.writeFile("pub/sub/b.txt", "bb");
    FtpTestClient client(server.port());
    ASSERT_TRUE(client.logOn());
    ASSERT_TRUE(client.session.Features().Has("MLST"));
    const cFTPList* pub = client.list("/pub/");
    ASSERT_NE(pub, nullptr);
    EXPECT_GE(client.indexOf(*pub, "a.txt"), 0);
    const cFTPList* sub = client.list("/pub/sub/");
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(mFTPMain::SizeFromText(sub->FileSize(client.indexOf(*sub, "b.txt"))), 2);
    // One MLSD only: the first listing tried it, was refused and fell back to LIST; the second
    // went straight to LIST, hence two LIST commands.
    EXPECT_EQ(sent(client, "MLSD").size(), 1);
    EXPECT_EQ(sent(client, "LIST").size(), 2);
}

TEST(FtpModernServer, ARefusedEpsvIsFollowedByPasvForTheRestOfTheSession)
{
    // EPSV is announced yet refused, so the first transfer must fall back on PASV.
    PyFtpServer server({.refused = {QStringLiteral("EPSV")}});
    ASSERT_TRUE(server.isRunning()) << "pyftpdlib did not start";
    server.writeFile("one.bin", pattern(70000, 1));
    server.writeFile("two.bin", pattern(3, 2));
    FtpTestClient client(server.port());
    ASSERT_TRUE(client.logOn());
    ASSERT_TRUE(client.session.Features().Epsv());
    QTemporaryDir local;
    ASSERT_TRUE(client.downloadBatch(local.path(), {"one.bin?70000", "two.bin?3"})) << client.host.logText().toStdString();
    EXPECT_EQ(readAll(local.path() + "/one.bin"), pattern(70000, 1));
    EXPECT_EQ(readAll(local.path() + "/two.bin"), pattern(3, 2));
    // One EPSV, then PASV for each of the two files.
    EXPECT_EQ(sent(client, "EPSV").size(), 1);
    EXPECT_EQ(sent(client, "PASV").size(), 2);
}

TEST(FtpModernServer, AnEpsvServerIsAskedWithEpsv)
{
    PyFtpServer server;
    ASSERT_TRUE(server.isRunning()) << "pyftpdlib did not start";
    server.writeFile("one.bin", pattern(5000, 1));
    FtpTestClient client(server.port());
    ASSERT_TRUE(client.logOn());
    QTemporaryDir local;
    ASSERT_TRUE(client.downloadBatch(local.path(), {"one.bin?5000"}));
    EXPECT_EQ(readAll(local.path() + "/one.bin"), pattern(5000, 1));
    // With EPSV accepted, PASV is never sent.
    EXPECT_EQ(sent(client, "EPSV").size(), 1);
    EXPECT_TRUE(sent(client, "PASV").isEmpty());
}

// The parameter is true for passive data connections, false for active.
class FtpIpv6Server : public ::testing::TestWithParam<bool> {};

TEST_P(FtpIpv6Server, ListsAndMovesFilesOverIpv6)
{
    // Without ::1 the server could not start, so the test is skipped rather than failed.
    if (!ipv6Loopback())
        GTEST_SKIP() << "no IPv6 loopback (::1) on this machine";
    const bool passive = GetParam();
    PyFtpServer server({.host = QStringLiteral("::1"), .refused = {}});
    ASSERT_TRUE(server.isRunning()) << "pyftpdlib did not start on ::1";
    server.writeFile("pub/data.bin", pattern(300001, 7));
    FtpTestClient client(server.port(), passive);
    // The literal address makes the control connection itself go over IPv6.
    client.params.Host = QStringLiteral("::1");
    ASSERT_TRUE(client.logOn()) << client.host.logText().toStdString();
    const cFTPList* pub = client.list("/pub/");
    ASSERT_NE(pub, nullptr);
    // data.bin is the only entry in /pub/, hence index 0.
    EXPECT_EQ(client.indexOf(*pub, "data.bin"), 0);
    QTemporaryDir local;
    // Downloading "/pub/" keeps "pub" as a folder below the local target.
    ASSERT_TRUE(client.downloadTransferList(local.path(), {"/pub/"})) << client.host.logText().toStdString();
    EXPECT_EQ(readAll(local.path() + "/pub/data.bin"), pattern(300001, 7));
    ASSERT_TRUE(writeFile(local.path() + "/up.bin", pattern(40000, 8)));
    ASSERT_TRUE(client.uploadLocalPaths({local.path() + "/up.bin"}));
    EXPECT_EQ(readAll(server.root() + "up.bin"), pattern(40000, 8));
    // At least three data connections: the listing, the download, the upload. Passive mode must
    // use EPSV for all of them; active mode must use EPRT with protocol 2 (IPv6) and the address
    // ::1, and never PORT.
    if (passive) {
        EXPECT_GE(sent(client, "EPSV").size(), 3);
        EXPECT_TRUE(sent(client, "PASV").isEmpty());
    } else {
        const QStringList eprt = sent(client, "EPRT");
        ASSERT_GE(eprt.size(), 3);
        EXPECT_TRUE(eprt.first().startsWith("EPRT |2|::1|")) << eprt.first().toStdString();
        EXPECT_TRUE(sent(client, "PORT").isEmpty());
    }
}

// Names the instances "Passive" and "Active" in the test names.
INSTANTIATE_TEST_SUITE_P(Modes, FtpIpv6Server, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Passive" : "Active"; });
