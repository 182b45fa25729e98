// The FTP module's text rules: addresses, remote paths, sizes, masks and safe names.
#include "ftp/engine/mFTPMain.h"

#include <gtest/gtest.h>

using namespace mFTPMain;

TEST(mFTPMain, ParseFtpUrl)
{
    const struct {
        const char* url;
        const char* host;
        const char* user;
        const char* password;
        const char* folder;
        int port;
    } cases[] = {
        {"", "", "", "", "", 0},
        {"ftp://host.example.org", "host.example.org", "", "", "", 0},
        {"ftp://host.example.org/pub", "host.example.org", "", "", "/pub", 0},
        {"ftp://host.example.org/pub/", "host.example.org", "", "", "/pub", 0},
        {"ftp://host.example.org/", "host.example.org", "", "", "", 0},
        {"ftp://me:secret@host.example.org/pub/x", "host.example.org", "me", "secret", "/pub/x", 0},
        {"ftp://anonymous@host.example.org", "host.example.org", "anonymous", "ezhfodq@", "", 0},
        {"ftp://Anonymous:mine@host.example.org", "host.example.org", "Anonymous", "ezhfodq@", "", 0},
        // A port after the host is the port, never a user name before a host "2121".
        {"ftp://host.example.org:2121", "host.example.org", "", "", "", 2121},
        {"ftp://me:pw@127.0.0.1:2121/pub/a:b@c", "127.0.0.1", "me", "pw", "/pub/a:b@c", 2121},
        {"ftp://host.example.org:ftp", "", "", "", "", 0},
        {"ftp://a:b@c:d@e", "", "", "", "", 0},
    };
    for (const auto& c : cases) {
        const FtpUrl url = ParseFtpUrl(QString::fromLatin1(c.url));
        EXPECT_EQ(url.host, c.host) << c.url;
        EXPECT_EQ(url.userName, c.user) << c.url;
        EXPECT_EQ(url.password, c.password) << c.url;
        EXPECT_EQ(url.remoteFolder, c.folder) << c.url;
        EXPECT_EQ(url.port, c.port) << c.url;
    }
}

TEST(mFTPMain, NormalizePath)
{
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"/pub//usr/x/", "/usr/x/"}, {"/a/b/../x/", "/a/x/"}, {"/a/./b/", "/a/b/"},
        {"/../..", "/"}, {"", "/"}, {"/usr/pub/", "/usr/pub/"}, {"/a/b/../../../c", "/c/"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NormalizePath(c.in), c.out) << c.in;
}

TEST(mFTPMain, SmallTextRules)
{
    EXPECT_EQ(StripTrailingSlash("/"), "/");
    EXPECT_EQ(StripTrailingSlash("/pub/"), "/pub");
    EXPECT_EQ(StripTrailingSlash("pub"), "pub");
    EXPECT_EQ(FormatDuration(0), "00:00:00");
    EXPECT_EQ(FormatDuration(3725.4), "01:02:05");
    EXPECT_EQ(FormatDuration(59.6), "00:01:00");
    EXPECT_EQ(MaskPassword("PASS 12345678"), "PASS ********");
    EXPECT_EQ(MaskPassword("USER me"), "USER me");
    EXPECT_EQ(FormatSize(1500000), "1,500,000");
    EXPECT_EQ(SizeFromText("6,442,450,944"), 6442450944LL);
    EXPECT_EQ(SizeFromText("abc"), -1);
    const BatchItem item = SplitBatchItem("dir/a b.txt?5,368,709,120");
    EXPECT_EQ(item.path, "dir/a b.txt");
    EXPECT_EQ(item.size, 5368709120LL);
    EXPECT_EQ(MakeBatchItem("x", 1234), "x?1,234");
    // A name may hold "?" itself: the size is after the last one.
    const BatchItem asked = SplitBatchItem(MakeBatchItem("dir/what?.txt", 77));
    EXPECT_EQ(asked.path, "dir/what?.txt");
    EXPECT_EQ(asked.size, 77);
}

TEST(mFTPMain, ServerReplies)
{
    const PassiveAddress address = ParsePassiveReply("227 Entering Passive Mode (10,0,0,1,4,1).\r\n");
    EXPECT_TRUE(address.valid);
    EXPECT_EQ(address.host, "10.0.0.1");
    EXPECT_EQ(address.port, 1025);
    EXPECT_FALSE(ParsePassiveReply("227 Entering Passive Mode 10,0,0,1,4,1").valid);
    EXPECT_FALSE(ParsePassiveReply("227 x )10,0,0,1,4,1(").valid);
    EXPECT_FALSE(ParsePassiveReply("227 (10,0,0,300,4,1)").valid);
    EXPECT_EQ(ParseAnnouncedSize("150 Opening BINARY mode data connection for f (5368709120 bytes).\r\n"), 5368709120LL);
    EXPECT_EQ(ParseAnnouncedSize("150 Opening data connection (x)"), -1);
    EXPECT_EQ(ParseAnnouncedSize("150 File status okay."), -1);
}

TEST(mFTPMain, ExtendedPassiveRepliesAndPortArguments)
{
    const struct {
        const char* reply;
        quint16 port;
    } replies[] = {
        {"229 Entering Extended Passive Mode (|||6446|)\r\n", 6446},
        {"229 Entering extended passive mode (!!!65535!)", 65535},
        {"229 (|||0|)", 0},
        {"229 (|||65536|)", 0},
        {"229 (|||-5|)", 0},
        {"229 (|||12a|)", 0},
        {"229 (||1|2|)", 0},
        {"229 (|1|127.0.0.1|2000|)", 0},
        {"229 (|||2000)", 0},
        {"229 Entering Extended Passive Mode", 0},
        {"229 ( ||2000|)", 0},
    };
    for (const auto& c : replies)
        EXPECT_EQ(ParseExtendedPassiveReply(QString::fromUtf8(c.reply)), c.port) << c.reply;
    EXPECT_EQ(PortArgument("127.0.0.1", 1025), "127,0,0,1,4,1");
    EXPECT_EQ(PortArgument("::1", 1025), "");
    EXPECT_EQ(ExtendedPortArgument("127.0.0.1", 1025), "|1|127.0.0.1|1025|");
    EXPECT_EQ(ExtendedPortArgument("::1", 50000), "|2|::1|50000|");
    EXPECT_EQ(ExtendedPortArgument("fe80::1%lo", 7), "|2|fe80::1|7|");
    EXPECT_EQ(ExtendedPortArgument("nonsense", 7), "");
}

TEST(mFTPMain, OnlyNamesThatStayInsideAreSafe)
{
    const struct {
        const char* path;
        bool safe;
    } cases[] = {
        {"a.txt", true}, {"dir/a.txt", true}, {"dir/sub/", true}, {"a b/c d", true},
        {"../x", false}, {"..", false}, {".", false}, {"dir/../../x", false}, {"/etc/passwd", false},
        {"a\\..\\x", false}, {"", false}, {"a//b", false}, {"./a", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsSafeRelativePath(c.path), c.safe) << c.path;
    // A plain name is one safe part.
    for (const char* name : {"a.txt", "a b", " lead", "what?"})
        EXPECT_TRUE(IsPlainName(name)) << name;
    for (const char* name : {"dir/a.txt", "dir/", "..", ".", "a\\b", "", "/x"})
        EXPECT_FALSE(IsPlainName(name)) << name;
}
