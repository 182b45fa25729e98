// The message model against header blocks and MIME bodies as real mail programs write them.
#include "mail/engine/cMessage.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace {

// Test texts use bare LF line ends, and mail on the wire uses CR LF, so each LF is widened before
// parsing.
QByteArray crlf(QByteArray text)
{
    return text.replace("\n", "\r\n");
}

// Parses Unix-style text into a fresh message.
cMessage parsed(const QByteArray& unixText)
{
    cMessage m;
    m.CreateFromText(crlf(unixText));
    return m;
}

// One parameter row: a label printed on failure, raw header lines, the cMessage field those lines
// fill, and the text that field must then hold.
struct HeaderCase {
    const char* what;
    const char* headers;
    // A pointer to member lets one test body check From, Subject, MessageTo, Received, MessageID
    // or ReturnPath.
    QString cMessage::*field;
    const char* expected;
};

// Subject and To end with a space after each decoded piece, while From, Received, MessageID and
// ReturnPath carry none. A repeated From replaces the earlier one, repeated To lines append, and
// the last Received wins.
const HeaderCase headerCases[] = {
    {"folded plain subject", "Subject: Hello\n world\n", &cMessage::Subject, "Hello world "},
    {"display name in quotes", "From: \"John Smith\" <john@example.com>\n", &cMessage::From,
     "John Smith <john@example.com>"},
    {"later From replaces", "From: a@example.com\nFrom:  b@example.com \n", &cMessage::From, "b@example.com"},
    {"UTF-8 Base64", "Subject: =?UTF-8?B?w4RyZ2VybGljaA==?=\n", &cMessage::Subject, "Ärgerlich "},
    {"ISO-8859-1 quoted", "Subject: =?ISO-8859-1?Q?Caf=E9_cr=E8me?=\n", &cMessage::Subject, "Café crème "},
    {"lower-case q marker", "Subject: =?utf-8?q?caf=C3=A9?=\n", &cMessage::Subject, "café "},
    {"Shift_JIS", "Subject: =?Shift_JIS?B?k/qWe4zqgsyDZYNYg2c=?=\n", &cMessage::Subject, "日本語のテスト "},
    {"ISO-2022-JP", "Subject: =?ISO-2022-JP?B?GyRCJUYlOSVIGyhC?=\n", &cMessage::Subject, "テスト "},
    {"Windows-1251", "Subject: =?windows-1251?Q?=CF=F0=E8=E2=E5=F2?=\n", &cMessage::Subject, "Привет "},
    {"Windows-1250", "Subject: =?windows-1250?B?S3Jha/N3IJYgemG/87Pm?=\n", &cMessage::Subject,
     "Kraków – zażółć "},
    {"ISO-8859-7", "Subject: =?iso-8859-7?B?yuXf7OXt7w==?=\n", &cMessage::Subject, "Κείμενο "},
    {"two words over a fold join", "Subject: =?UTF-8?B?R3LDvMOfZSBhdXMgS8O2bG4sIA==?=\n =?UTF-8?B?c2Now7ZuZXMgV2V0dGVy?=\n",
     &cMessage::Subject, "Grüße aus Köln, schönes Wetter "},
    {"text before a word stays", "Subject: Re: =?UTF-8?B?w4RyZ2VybGljaA==?= (2)\n", &cMessage::Subject,
     "Re: Ärgerlich (2) "},
    {"encoded display name", "From: =?ISO-8859-2?Q?=50=61=77=65=B3_Nowak?= <pawel@example.pl>\n", &cMessage::From,
     "Paweł Nowak <pawel@example.pl>"},
    {"unknown charset read as UTF-8", "Subject: =?x-unknown?Q?na=C3=AFve?=\n", &cMessage::Subject, "naïve "},
    {"raw 8-bit Latin-1 header", "Subject: Gr\xfc\xdf" "e\n", &cMessage::Subject, "Grüße "},
    {"To lines append", "To: a@example.com\nTo: \"B\" <b@example.com>\n", &cMessage::MessageTo,
     "a@example.com B <b@example.com> "},
    {"folded To list", "To: a@example.com,\n\tb@example.com\n", &cMessage::MessageTo, "a@example.com, b@example.com "},
    {"last Received wins", "Received: from a by b\nReceived: from c\n by d; Tue, 5 Mar 2002\n", &cMessage::Received,
     "from c by d; Tue, 5 Mar 2002"},
    {"continuation with a colon stays", "Subject: Fwd: minutes\n of the meeting: part 2\n", &cMessage::Subject,
     "Fwd: minutes of the meeting: part 2 "},
    {"unknown header drops its continuation", "X-Thing: a\n Subject: no\nSubject: yes\n", &cMessage::Subject, "yes "},
    {"header names in any case", "MESSAGE-ID: <abc@example.com>\n", &cMessage::MessageID, "<abc@example.com>"},
    {"UTF-8 character split between two Base64 words",
     "Subject: =?UTF-8?B?R3LD?= =?UTF-8?B?vMOfZQ==?=\n", &cMessage::Subject, "Grüße "},
    {"UTF-8 character split between two Q words over a fold",
     "Subject: =?utf-8?Q?caf=C3?=\n =?UTF-8?Q?=A9_cr=C3=A8me?=\n", &cMessage::Subject, "café crème "},
    {"Shift_JIS character split between B and Q words",
     "Subject: =?Shift_JIS?B?k/qWe4w=?= =?shift_jis?Q?=EA?=\n", &cMessage::Subject, "日本語 "},
    {"split words of two charsets stay apart", "Subject: =?UTF-8?B?w4Q=?= =?ISO-8859-1?Q?=E9?=\n", &cMessage::Subject,
     "Äé "},
    {"Return-Path unchanged", "Return-Path: <\"bounce\"@example.com>\n", &cMessage::ReturnPath,
     "<\"bounce\"@example.com>"},
};

class HeaderDecoding : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(HeaderDecoding, FillsTheField)
{
    const HeaderCase& c = GetParam();
    // An empty line and a body follow the headers, so the block is parsed as a full message rather
    // than a header-only one.
    const cMessage m = parsed(QByteArray(c.headers) + "\nbody\n");
    // Applying the member pointer picks the field. Both sides compare as std::string, so a
    // mismatch prints readable text.
    EXPECT_EQ((m.*(c.field)).toStdString(), std::string(c.expected)) << c.what;
}

// ValuesIn makes one test per row of headerCases, named by its index.
INSTANTIATE_TEST_SUITE_P(RealHeaders, HeaderDecoding, ::testing::ValuesIn(headerCases));

// Servers send a message without a body as its header lines alone, without the empty line.
TEST(MessageModel, TextWithoutEmptyLineIsAHeaderBlock)
{
    const cMessage m = parsed("From: a@example.com\nSubject: hi\nMessage-ID: <1@x>\n");
    // Headers keeps CR LF between its lines but drops the final line end. Subject gains its
    // trailing space, while From and MessageID do not.
    EXPECT_EQ(m.Headers.toStdString(), "From: a@example.com\r\nSubject: hi\r\nMessage-ID: <1@x>");
    EXPECT_EQ(m.From.toStdString(), "a@example.com");
    EXPECT_EQ(m.Subject.toStdString(), "hi ");
    EXPECT_EQ(m.MessageID.toStdString(), "<1@x>");
    EXPECT_TRUE(m.MessageBody.isEmpty());
}

TEST(MessageModel, AnEmptyTextFillsNothing)
{
    // Empty input leaves the fields empty instead of failing.
    const cMessage m = parsed("");
    EXPECT_TRUE(m.Headers.isEmpty());
    EXPECT_TRUE(m.From.isEmpty());
}

TEST(MessageModel, HeadersAndPlainBodyAreSplitAtTheFirstEmptyLine)
{
    const cMessage m = parsed("From: a@example.com\nSubject: hi\n\nfirst line\n\nsecond\n");
    // The split happens only at the first empty line. The later empty line stays inside the body,
    // and the body keeps its final CR LF.
    EXPECT_EQ(m.Headers.toStdString(), "From: a@example.com\r\nSubject: hi");
    EXPECT_EQ(m.MessageBody.toStdString(), "first line\r\n\r\nsecond\r\n");
}

// Pairs the Date header text with the clock reading expected from it.
struct DateCase {
    const char* header;
    QDateTime moment;
};

TEST(MessageModel, DatesAreReadAsWrittenWithTwoDigitYears)
{
    // Covers two-digit years on both sides of the century (02 as 2002, 95 as 1995), a PM time,
    // missing seconds, a zone comment and offsets glued to the time. Each expectation holds the
    // time as written, so +0900 and -0500 are not applied.
    const DateCase cases[] = {
        {"Tue, 05 Mar 02 21:10:05 +0900", QDateTime(QDate(2002, 3, 5), QTime(21, 10, 5))},
        {"Sun, 05 Mar 95 08:00:00 -0500", QDateTime(QDate(1995, 3, 5), QTime(8, 0))},
        {"5 Mar 2002 09:10:05 PM +0000", QDateTime(QDate(2002, 3, 5), QTime(21, 10, 5))},
        {"Wed, 11 Dec 2024 07:03 +0100 (CET)", QDateTime(QDate(2024, 12, 11), QTime(7, 3))},
        {"Thu, 01 Jan 2004 00:01+0000", QDateTime(QDate(2004, 1, 1), QTime(0, 1))},
        {"1 Feb 2010 13:14:15-0800", QDateTime(QDate(2010, 2, 1), QTime(13, 14, 15))},
    };
    for (const DateCase& c : cases) {
        const cMessage m = parsed(QByteArray("Date: ") + c.header + "\n\nx\n");
        EXPECT_EQ(m.SentAt, c.moment) << c.header;
        // SendDate is the system locale's short date and short time joined by one space. The
        // expectation is built from the same locale, so it holds on any machine.
        const QLocale system = QLocale::system();
        EXPECT_EQ(m.SendDate, system.toString(c.moment.date(), QLocale::ShortFormat) + ' '
                                  + system.toString(c.moment.time(), QLocale::ShortFormat))
            << c.header;
    }
}

TEST(MessageModel, AnUnreadableDateIsShownAsWritten)
{
    // Text that cannot be read as a date is kept for display as it is, and SentAt stays invalid.
    const cMessage m = parsed("Date: sometime last week\n\nx\n");
    EXPECT_EQ(m.SendDate.toStdString(), "sometime last week");
    EXPECT_FALSE(m.SentAt.isValid());
}

// The boundary itself starts with dashes, so each delimiter line is "--" plus the boundary. The
// plain part ends with a quoted-printable soft break, and the HTML part is Base64 in ISO-8859-1.
const char alternative[] = "From: shop@example.com\n"
                           "MIME-Version: 1.0\n"
                           "Content-Type: multipart/alternative;\n\tboundary=\"----=_NextPart_000_0012\"\n"
                           "\n"
                           "This is a multi-part message in MIME format.\n"
                           "\n"
                           "------=_NextPart_000_0012\n"
                           "Content-Type: text/plain;\n\tcharset=\"utf-8\"\n"
                           "Content-Transfer-Encoding: quoted-printable\n"
                           "\n"
                           "Gr=C3=BC=C3=9Fe, file_name.txt is a long line that is softly bro=\nken here.\n"
                           "------=_NextPart_000_0012\n"
                           "Content-Type: text/html; charset=iso-8859-1\n"
                           "Content-Transfer-Encoding: base64\n"
                           "\n"
                           "PHA+Q2Fm6SBjcuhtZTwvcD4=\n"
                           "\n"
                           "------=_NextPart_000_0012--\n";

TEST(MessageModel, AlternativePartsAreDecodedWithTheirCharsets)
{
    const cMessage m = parsed(alternative);
    // Both text parts land in the body in order, each ending in CR LF. The soft break is joined
    // ("bro" + "ken"), and the preamble line is dropped.
    EXPECT_EQ(m.MessageBody.toStdString(),
              "Grüße, file_name.txt is a long line that is softly broken here.\r\n"
              "<p>Café crème</p>\r\n");
}

TEST(MessageModel, AnImagePartIsSkipped)
{
    // The text part is Base64 in ISO-8859-1, and the PNG attachment after it adds nothing to the
    // body.
    const cMessage m = parsed("Subject: photo\n"
                              "Content-Type: multipart/mixed; boundary=\"b1\"\n"
                              "\n"
                              "--b1\n"
                              "Content-Type: text/plain; charset=ISO-8859-1\n"
                              "Content-Transfer-Encoding: base64\n"
                              "\n"
                              "3G7vY/Zk6Q==\n"
                              "--b1\n"
                              "Content-Type: image/png; name=\"a.png\"\n"
                              "Content-Transfer-Encoding: base64\n"
                              "Content-Disposition: attachment; filename=\"a.png\"\n"
                              "\n"
                              "iVBORw0KGgoAAQIDBAUGBwgJCgsMDQ4PEBESExQVFhcYGRobHB0eHyAhIiMkJSYn\n"
                              "--b1--\n");
    EXPECT_EQ(m.MessageBody.toStdString(), "Ünïcödé\r\n");
}

// What follows the padding is not data: a mailer's signature or junk must not turn the text
// into garbage.
TEST(MessageModel, ABase64PartStopsAtItsPadding)
{
    // An empty tail, a signature, a following paragraph and a further four-character Base64 group
    // each follow the padded line. All four must give the same text.
    const char* const tails[] = {"", "\n-- \nsent from my phone\n", "\n\nThis part ends here.\n", "AAAA\n"};
    for (const char* tail : tails) {
        const cMessage m = parsed(QByteArray("Content-Type: text/plain; charset=utf-8\n"
                                             "Content-Transfer-Encoding: base64\n\n"
                                             "R3LDvMOfZSBhdXMgS8O2bG4=\n")
                                  + tail);
        EXPECT_EQ(m.MessageBody.toStdString(), "Grüße aus Köln\r\n") << tail;
    }
}

TEST(MessageModel, TextPlainWithoutParametersIsTaken)
{
    // A bare text/plain with 7bit encoding becomes the body without any charset parameter.
    const cMessage m = parsed("Content-Type: text/plain\nContent-Transfer-Encoding: 7bit\n\nplain words\n");
    EXPECT_EQ(m.MessageBody.toStdString(), "plain words\r\n");
}

TEST(MessageModel, MessagesWithoutMessageIdKeepApartAndKeepTheirKey)
{
    const QByteArray one = crlf("From: a@example.com\nSubject: one\n\nx\n");
    const QByteArray two = crlf("From: a@example.com\nSubject: two\n\nx\n");
    cMessage a, b, again;
    // Server is set on each message because the keys checked below begin with it.
    for (cMessage* m : {&a, &b, &again})
        m->Server = "pop.example.com";
    a.CreateFromText(one);
    b.CreateFromText(two);
    again.CreateFromText(one);
    // Without a Message-ID the key still follows the text: different headers give different keys,
    // and the same text parsed again gives the same key.
    EXPECT_NE(a.Key(), b.Key());
    EXPECT_EQ(a.Key(), again.Key());

    cMessage withId;
    withId.Server = "pop.example.com";
    withId.CreateFromText(crlf("Message-ID: <77@example.com>\n\nx\n"));
    // With a Message-ID, the key is the server name followed directly by the ID, angle brackets
    // kept.
    EXPECT_EQ(withId.Key().toStdString(), "pop.example.com<77@example.com>");
}

TEST(MessageModel, DecodeHeaderEndsEachPieceWithASpace)
{
    // The header name decides the quoting: for reply-to the quotes around a display name go, while
    // in a subject they stay. Either way a space ends the piece.
    EXPECT_EQ(cMessage::DecodeHeader("\"Ann\" <ann@example.com>", "reply-to").toStdString(), "Ann <ann@example.com> ");
    EXPECT_EQ(cMessage::DecodeHeader("\"quoted\" subject", "subject").toStdString(), "\"quoted\" subject ");
}

} // namespace
