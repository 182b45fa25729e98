// The socket control as the FTP engine uses it over TLS, against vsftpd that refuses data
// connections which do not resume the control connection's TLS session: AUTH TLS on the control
// connection, then a passive data connection secured with the control's session.
#include "platform/net/CertificateTrust.h"
#include "platform/net/WinsockControl.h"
#include "platform/net/WinsockError.h"

#include "tests/support/TestCertificates.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/VsftpdServer.h"
#include "tests/support/WaitUntil.h"

#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>

#include <gtest/gtest.h>

using duopane::test::TestCertificates;
using duopane::test::VsftpdServer;
using duopane::test::waitUntil;
using platform::WinsockControl;

namespace {

// The control connection read a line at a time; a reply is its last line ("ddd text").
struct Control {
    WinsockControl socket;
    QByteArray buffer;
    QByteArrayList lines;

    Control()
    {
        QObject::connect(&socket, &WinsockControl::OnDataArrival, &socket, [this] {
            buffer += socket.GetData();
            for (qsizetype eol; (eol = buffer.indexOf('\n')) >= 0; buffer.remove(0, eol + 1))
                lines << buffer.left(eol).trimmed();
        });
    }

    // The next final reply line, or "" when none came.
    QByteArray reply()
    {
        const auto final = [this] {
            return std::find_if(lines.cbegin(), lines.cend(), [](const QByteArray& l) { return l.size() >= 4 && l[3] == ' '; });
        };
        const auto ended = [this] {
            const int state = socket.State();
            return state == WinsockControl::sckClosed || state == WinsockControl::sckClosing || state == WinsockControl::sckError;
        };
        if (!waitUntil([&] { return final() != lines.cend() || ended(); }, 20000))
            return {};
        const auto at = final();
        if (at == lines.cend())
            return {};
        const QByteArray line = *at;
        lines.erase(lines.cbegin(), at + 1);
        return line;
    }

    QByteArray command(const QByteArray& line)
    {
        socket.SendData(line + "\r\n");
        return reply();
    }
};

class FtpTlsResume : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString why = VsftpdServer::Unavailable();
        if (!why.isEmpty())
            GTEST_SKIP() << why.toStdString();
        certificates = std::make_unique<TestCertificates>(duopane::test::testRoot() + "/ftp-tls-certificates");
        const auto identity = certificates->SelfSigned("vsftpd", "localhost");
        ASSERT_FALSE(identity.isNull()) << certificates->error().toStdString();
        server = std::make_unique<VsftpdServer>(duopane::test::testRoot() + "/vsftpd", identity);
        duopane::test::writeFile(server->root() + "/readme.txt", "hello over TLS\n");
        ASSERT_TRUE(server->start()) << server->error().toStdString();
        // The user accepted the self-signed certificate of this server earlier.
        platform::CertificateTrust::Remember("localhost", server->port(), platform::CertificateDigest(identity.Certificate));
    }

    // Greeting, AUTH TLS, the login and the data channel's protection, as the engine will send them.
    void logOn(Control& control)
    {
        ASSERT_EQ(control.socket.Connect("localhost", server->port()), 0);
        ASSERT_TRUE(control.reply().startsWith("220")) << server->log().toStdString();
        // vsftpd refuses every login before TLS.
        ASSERT_TRUE(control.command("AUTH TLS").startsWith("234"));
        QSignalSpy encrypted(&control.socket, &WinsockControl::OnEncrypted);
        ASSERT_EQ(control.socket.StartTls(), 0);
        ASSERT_TRUE(waitUntil([&] { return encrypted.count() == 1 || control.socket.State() == WinsockControl::sckError; }));
        ASSERT_TRUE(control.socket.IsEncrypted());
        ASSERT_TRUE(control.command("USER anonymous").startsWith("230")) << server->log().toStdString();
        ASSERT_TRUE(control.command("PBSZ 0").startsWith("200"));
        ASSERT_TRUE(control.command("PROT P").startsWith("200"));
        ASSERT_TRUE(control.command("TYPE A").startsWith("200"));
    }

    // PASV, LIST and the data connection secured with these settings; what the data connection brought.
    QByteArray list(Control& control, const platform::TlsSettings& tls, QByteArray* finalReply)
    {
        const QByteArray pasv = control.command("PASV");
        const auto match = QRegularExpression(R"(\((\d+),(\d+),(\d+),(\d+),(\d+),(\d+)\))").match(QString::fromLatin1(pasv));
        EXPECT_TRUE(match.hasMatch()) << pasv.toStdString();
        const quint16 port = quint16(match.captured(5).toInt() * 256 + match.captured(6).toInt());
        WinsockControl data;
        QByteArray received;
        QObject::connect(&data, &WinsockControl::OnDataArrival, &data, [&] { received += data.GetData(); });
        EXPECT_EQ(data.ConnectTls("localhost", port, tls), 0);
        control.socket.SendData("LIST\r\n");
        waitUntil([&] { return data.State() == WinsockControl::sckClosing || data.State() == WinsockControl::sckError; }, 20000);
        received += data.GetData();
        // The server tells the end of the transfer once the data connection is closed on both sides.
        data.Close();
        // 150 comes first, then 226 or the refusal.
        QByteArray reply = control.reply();
        if (reply.startsWith("150"))
            reply = control.reply();
        *finalReply = reply;
        return received;
    }

    std::unique_ptr<TestCertificates> certificates;
    std::unique_ptr<VsftpdServer> server;
};

TEST_F(FtpTlsResume, ADataConnectionResumingTheControlSessionIsServed)
{
    Control control;
    logOn(control);
    ASSERT_FALSE(HasFatalFailure());
    // TLS 1.3 hands the session over after the handshake; it is there by the time of the first
    // data connection.
    ASSERT_TRUE(waitUntil([&] { return !control.socket.TlsSession().isEmpty(); }, 20000));
    QByteArray finalReply;
    const QByteArray listing =
        list(control, {{}, control.socket.TlsSession(), control.socket.ServerCertificate()}, &finalReply);
    EXPECT_TRUE(finalReply.startsWith("226")) << finalReply.toStdString() << server->log().toStdString();
    EXPECT_TRUE(listing.contains("readme.txt")) << listing.toStdString();

    // Without the session vsftpd refuses the data connection: the reuse above is what served it.
    const QByteArray refused = list(control, {{}, {}, control.socket.ServerCertificate()}, &finalReply);
    EXPECT_FALSE(refused.contains("readme.txt"));
    EXPECT_TRUE(finalReply.startsWith("522") || finalReply.startsWith("425")) << finalReply.toStdString();
}

} // namespace
