// The SFTP engine's values in the FTP window's words.
#include "ftp/SftpTexts.h"
#include "ftp/mFTPQuestions.h"
#include "ftp/mFTPTexts.h"
#include "tests/support/ScriptedPrompt.h"

#include <gtest/gtest.h>

TEST(SftpTexts, HostKeyQuestionShowsTheFingerprintAsSshDoes)
{
    struct Case {
        SftpHostKey key;
        const char* expected;
    };
    const Case cases[] = {
        {{QStringLiteral("host.example"), 22, QStringLiteral("ssh-ed25519"), QStringLiteral("SHA256:abc")},
         "The authenticity of host 'host.example' can't be established.\r\nED25519 key fingerprint is SHA256:abc.\r\n"},
        {{QStringLiteral("10.0.0.1"), 2222, QStringLiteral("ecdsa-sha2-nistp256"), QStringLiteral("SHA256:x/y+z")},
         "The authenticity of host '[10.0.0.1]:2222' can't be established.\r\nECDSA key fingerprint is SHA256:x/y+z.\r\n"},
        {{QStringLiteral("h"), 22, QStringLiteral("rsa-sha2-512"), QStringLiteral("SHA256:r")},
         "The authenticity of host 'h' can't be established.\r\nRSA key fingerprint is SHA256:r.\r\n"},
    };
    // On failure the whole question text is printed, not just the expected prefix.
    for (const Case& c : cases)
        EXPECT_TRUE(SftpTexts::HostKeyQuestion(c.key).startsWith(QString::fromUtf8(c.expected)))
            << SftpTexts::HostKeyQuestion(c.key).toStdString();
}

TEST(SftpTexts, ErrorsSayWhatHappened)
{
    struct Case {
        common::Error error;
        const char* expected;
    };
    // Codes above StatusBase carry the server's status number: 2 and 3 have wording of their own,
    // while 42 falls back to "error 42". The server's text is appended in parentheses for 2 but
    // not for 3, and Cancelled gives an empty string.
    const Case cases[] = {
        {{SftpError::Cancelled, {}}, ""},
        {{SftpError::StatusBase + 2, QStringLiteral("No such file")}, "The server refused: no such file or folder (No such file)"},
        {{SftpError::StatusBase + 3, QStringLiteral("Permission denied")}, "The server refused: permission denied"},
        {{SftpError::StatusBase + 42, QString()}, "The server refused: error 42"},
        {{SftpError::AuthFailed, QStringLiteral("publickey")}, "Log-on refused (the server accepts: publickey)"},
        {{SftpError::PassphraseRefused, QStringLiteral("/home/a/.ssh/id_rsa")}, "Wrong passphrase for the key /home/a/.ssh/id_rsa"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SftpTexts::Error(c.error), QString::fromUtf8(c.expected));
    // A changed key is never a quiet line: it warns and names the new fingerprint.
    const QString changed = SftpTexts::Error({SftpError::HostKeyChanged, QStringLiteral("SHA256:new")});
    // Checked only by prefix and content, so the rest of the warning's wording is free to change.
    EXPECT_TRUE(changed.startsWith(QLatin1String("WARNING")));
    EXPECT_TRUE(changed.contains(QLatin1String("SHA256:new")));
}

TEST(SftpTexts, TheWindowsQuestionsNameTheSitesProtocol)
{
    using duopane::test::prompt;
    struct Case {
        FtpProtocol protocol;
        const char* wait;
        const char* stop;
    };
    const Case cases[] = {
        {FtpProtocol::Ftp, "Wait too long (7 seconds) !\r\nIf your FTP command does not work, switch passive mode !\r\n",
         "Stop FTP uploading/downloading commands ?"},
        // SFTP has no passive mode to switch.
        {FtpProtocol::Sftp, "Wait too long (7 seconds) !\r\nIf your SFTP command does not work, check the connection !\r\n",
         "Stop SFTP uploading/downloading commands ?"},
    };
    for (const Case& c : cases) {
        // Scripts the next message box: its text must match and answer 0 is given, which makes
        // WaitLonger return true.
        prompt().expect(platform::QuestionKind::MessageBox, QString::fromUtf8(c.wait), 0);
        EXPECT_TRUE(mFTPQuestions::WaitLonger(7, c.protocol));
        // Answer 1 to the stop question makes ConfirmStop return false.
        prompt().expect(platform::QuestionKind::MessageBox, QString::fromUtf8(c.stop), 1);
        EXPECT_FALSE(mFTPQuestions::ConfirmStop(c.protocol));
        // Each pass must use up both scripted questions, so a question asked twice or not at all
        // fails here.
        EXPECT_TRUE(prompt().allAnswered());
    }
    // The protocol's display name on its own, apart from the questions above.
    EXPECT_EQ(mFTPTexts::ProtocolName(FtpProtocol::Sftp), "SFTP");
}
