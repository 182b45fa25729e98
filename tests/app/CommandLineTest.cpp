/*
 * Tests cCommandLine: how each argument becomes an address read against a given working folder,
 * and how help, version and unknown options end the program at once with a status and an answer
 * text. Every case prepends "duopane" as the program name and uses /home/u as the folder. Local
 * paths are normalised and file URLs decoded, while ftp, sftp, http and https addresses pass
 * through unchanged.
 */
#include "app/launch/cCommandLine.h"

#include <gtest/gtest.h>

namespace {

// One command line argument and the single address it must yield.
struct AddressCase {
    const char* argument;
    const char* address;
};

// Read against the folder /home/u, as if started there.
const AddressCase addressCases[] = {
    {"sub/dir", "/home/u/sub/dir"},
    {"../x.zip", "/home/x.zip"},
    {"./", "/home/u"},
    {"/abs/folder/", "/abs/folder"},
    // a colon alone does not make an address: this is a file name
    {"notes:2024.txt", "/home/u/notes:2024.txt"},
    // what the desktop hands over for local files
    {"file:///tmp/a%20b.zip", "/tmp/a b.zip"},
    {"file:///tmp/f%C3%BCr/", "/tmp/f\xC3\xBCr"},
    {"FILE:///tmp/x", "/tmp/x"},
    {"ftp://user@host:2121/pub/", "ftp://user@host:2121/pub/"},
    {"sftp://host/", "sftp://host/"},
    {"https://example.org/a?q=1#top", "https://example.org/a?q=1#top"},
    {"http://example.org", "http://example.org"},
};

// Fails if the line would end at once, printing its answer text, and returns the addresses it
// collected.
QStringList parsed(QStringList arguments)
{
    arguments.prepend(QStringLiteral("duopane"));
    const cCommandLine line(arguments, QStringLiteral("/home/u"));
    EXPECT_FALSE(line.EndsAtOnce()) << qPrintable(line.AnswerText());
    return line.Addresses();
}

} // namespace

TEST(CommandLine, EachArgumentBecomesAnAddress)
{
    for (const AddressCase& c : addressCases) {
        const QStringList addresses = parsed({QString::fromUtf8(c.argument)});
        // ASSERT stops at the first case that does not give exactly one address, since first()
        // needs one.
        ASSERT_EQ(addresses.size(), 1) << c.argument;
        EXPECT_EQ(addresses.first(), QString::fromUtf8(c.address)) << c.argument;
    }
}

TEST(CommandLine, KeepsTheOrderAndSkipsEmptyArguments)
{
    // The empty argument yields nothing, the ftp address is kept as it is, relative names are
    // joined to /home/u, and the order of the arguments is kept.
    EXPECT_EQ(parsed({"b", "", "ftp://h/", "a"}), QStringList({"/home/u/b", "ftp://h/", "/home/u/a"}));
    EXPECT_TRUE(parsed({}).isEmpty());
}

TEST(CommandLine, AfterTwoDashesEveryArgumentIsAName)
{
    // "--" itself yields no address; after it, arguments that look like options are read as file
    // names.
    EXPECT_EQ(parsed({"--", "--help", "-v"}), QStringList({"/home/u/--help", "/home/u/-v"}));
}

TEST(CommandLine, HelpVersionAndWrongOptionsEndAtOnce)
{
    struct Case {
        QStringList arguments;
        int status;
        const char* text;
    };
    // Help and version end with status 0, unknown options with UsageFault; "-h" after a path still
    // ends at once and no address is kept.
    const Case cases[] = {
        {{"--help"}, 0, "Usage: duopane [OPTION]..."},
        {{"/tmp", "-h"}, 0, "Usage: duopane [OPTION]..."},
        {{"--version"}, 0, "Duopane " DUOPANE_VERSION_TEXT "\n"},
        {{"-v"}, 0, "Duopane " DUOPANE_VERSION_TEXT "\n"},
        {{"--bogus", "/tmp"}, cCommandLine::UsageFault, "duopane: Unknown option 'bogus'."},
        {{"-x"}, cCommandLine::UsageFault, "duopane: Unknown option 'x'."},
    };
    for (const Case& c : cases) {
        const cCommandLine line(QStringList{"duopane"} + c.arguments, QStringLiteral("/home/u"));
        EXPECT_TRUE(line.EndsAtOnce()) << qPrintable(c.arguments.join(u' '));
        EXPECT_TRUE(line.AnswerText().startsWith(QString::fromUtf8(c.text))) << qPrintable(line.AnswerText());
        EXPECT_TRUE(line.Addresses().isEmpty());
        // Answer prints its text; capturing both streams checks which one gets it and that the
        // other stays empty.
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        EXPECT_EQ(line.Answer(), c.status);
        const std::string out = testing::internal::GetCapturedStdout();
        const std::string err = testing::internal::GetCapturedStderr();
        // help and version on the output, a fault on the error output
        EXPECT_EQ(QString::fromStdString(c.status == 0 ? out : err), line.AnswerText());
        EXPECT_TRUE((c.status == 0 ? err : out).empty());
    }
}
