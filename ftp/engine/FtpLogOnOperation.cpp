#include "ftp/engine/FtpLogOnOperation.h"

#include "ftp/engine/FtpCommandOperation.h"
#include "ftp/engine/FtpControlChannel.h"
#include "ftp/engine/FtpFeatures.h"
#include "ftp/engine/FtpOperationHost.h"
#include "ftp/engine/FtpConnectionParams.h"
#include "ftp/engine/mFTPMain.h"

#include <QRegularExpression>

void FtpLogOnOperation::Start()
{
    const FtpConnectionParams& params = m_session.Params();
    m_state = State::Greeting;
    if (!m_session.Command().Open(params.Host, quint16(params.RemotePort)))
        fail(FtpError::NotConnected, params.Host);
}

void FtpLogOnOperation::Reply(const FtpReply& reply)
{
    if (m_state == State::Features) {
        featureLine(reply);
        return;
    }
    const std::optional<CommandState> outcome = FtpCommandOperation::OutcomeOf(reply);
    if (!outcome)
        return;
    const bool optional = m_state == State::System || m_state == State::Folder;
    if (*outcome == CommandState::Failed && !optional) {
        finish(CommandState::Failed);
        return;
    }
    advance(reply);
}

void FtpLogOnOperation::advance(const FtpReply& reply)
{
    switch (m_state) {
    case State::Greeting:
        m_state = State::User;
        send(QStringLiteral("USER ") + m_session.Params().UserName);
        break;
    case State::User:
        // "230" to USER: logged on without a password.
        if (reply.code == 230) {
            sendFeatures();
            break;
        }
        m_state = State::Password;
        send(QStringLiteral("PASS ") + m_session.Params().Password);
        break;
    case State::Password:
        sendFeatures();
        break;
    case State::Features:
        break;
    case State::System:
        sendFolder();
        break;
    case State::Folder:
        sendPrintFolder();
        break;
    case State::PrintFolder:
        readStartFolder(reply.code == 257 ? reply.text : QString());
        break;
    }
}

void FtpLogOnOperation::sendFeatures()
{
    m_state = State::Features;
    m_featureLines.clear();
    send(QStringLiteral("FEAT"));
}

// The lines before the final one carry the features; any final answer but "211" says the server
// has no FEAT, which is no failure.
void FtpLogOnOperation::Continued(const QString& line)
{
    static const QRegularExpression opening(QStringLiteral("^\\d{3}-"));
    if (m_state == State::Features && !opening.match(line).hasMatch())
        m_featureLines.append(line);
}

void FtpLogOnOperation::featureLine(const FtpReply& reply)
{
    if (reply.IsPreliminary())
        return;
    m_session.SetFeatures(reply.code == 211 ? FtpFeatures::Parse(m_featureLines) : FtpFeatures());
    m_featureLines.clear();
    sendSystem();
}

void FtpLogOnOperation::sendSystem()
{
    m_state = State::System;
    send(QStringLiteral("SYST"));
}

void FtpLogOnOperation::sendFolder()
{
    const QString& folder = m_session.Params().RemoteFolder;
    if (folder.isEmpty()) {
        sendPrintFolder();
        return;
    }
    m_state = State::Folder;
    send(QStringLiteral("CWD ") + mFTPMain::StripTrailingSlash(folder));
}

void FtpLogOnOperation::sendPrintFolder()
{
    m_state = State::PrintFolder;
    send(QStringLiteral("PWD"));
}

void FtpLogOnOperation::readStartFolder(const QString& line)
{
    QString folder = line.section(QLatin1Char('"'), 1, 1);
    if (folder.isEmpty()) {
        fail(FtpError::Failed, line);
        return;
    }
    if (folder != QLatin1String("/"))
        folder += QLatin1Char('/');
    m_session.LoggedOn(folder);
    finish(CommandState::Succeeded);
}
