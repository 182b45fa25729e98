/*
 * Drives the log-on as a state machine. Each send method sets m_state to the step whose reply it
 * waits for and sends one command, and advance picks the next step from that state once the reply
 * ends. AUTH TLS and data protection run as pushed sub-operations, and SubOperationDone resumes
 * after them. FEAT replies take their own path: the inner lines gather through Continued, and the
 * final line is read whatever its code. The chain ends in readStartFolder, which hands the start
 * folder to the session and finishes.
 */
#include "ftp/engine/FtpLogOnOperation.h"

#include "ftp/engine/FtpAuthTlsOperation.h"
#include "ftp/engine/FtpCommandOperation.h"
#include "ftp/engine/FtpControlChannel.h"
#include "ftp/engine/FtpDataChannel.h"
#include "ftp/engine/FtpDataProtectionOperation.h"
#include "ftp/engine/FtpFeatures.h"
#include "ftp/engine/FtpOperationHost.h"
#include "ftp/engine/FtpConnectionParams.h"
#include "ftp/engine/mFTPMain.h"

#include <QRegularExpression>

void FtpLogOnOperation::Start()
{
    const FtpConnectionParams& params = m_session.Params();
    // A new log-on starts from the greeting with unprotected data connections, even after an
    // earlier secured one, until the protection step runs again.
    m_state = State::Greeting;
    m_session.Data().SetProtected(false);
    const bool implicitTls = params.Encryption == FtpEncryption::RequireImplicit;
    // Only RequireImplicit opens TLS at connect; the explicit modes secure the channel later with
    // AUTH TLS. If the open fails, the log-on ends with the host as its detail.
    if (!m_session.Command().Open(params.Host, quint16(params.RemotePort), implicitTls))
        fail(FtpError::NotConnected, params.Host);
}

void FtpLogOnOperation::Reply(const FtpReply& reply)
{
    // This is checked before OutcomeOf so that a refused FEAT also reaches featureLine instead of
    // failing the log-on.
    if (m_state == State::Features) {
        featureLine(reply);
        return;
    }
    // A reply that yields no outcome is ignored and the state stays.
    const std::optional<CommandState> outcome = FtpCommandOperation::OutcomeOf(reply);
    if (!outcome)
        return;
    // A refusal in these three states still moves on; a refused greeting, USER, PASS or PWD ends
    // the log-on as failed.
    const bool optional = m_state == State::MlstOptions || m_state == State::System || m_state == State::Folder;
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
        if (m_session.Params().Encryption == FtpEncryption::ExplicitIfAvailable
            || m_session.Params().Encryption == FtpEncryption::RequireExplicit) {
            m_state = State::Securing;
            push(std::make_unique<FtpAuthTlsOperation>(m_session));
            break;
        }
        sendUser();
        break;
    case State::User:
        // "230" to USER: logged on without a password.
        if (reply.code == 230) {
            loggedIn();
            break;
        }
        m_state = State::Password;
        send(QStringLiteral("PASS ") + m_session.Params().Password);
        break;
    case State::Password:
        loggedIn();
        break;
    // These states wait on a sub-operation or, for Features, are handled in Reply, so no reply
    // moves them here.
    case State::Securing:
    case State::Protecting:
    case State::Features:
        break;
    case State::MlstOptions:
        sendSystem();
        break;
    case State::System:
        sendFolder();
        break;
    case State::Folder:
        sendPrintFolder();
        break;
    case State::PrintFolder:
        // Any other code passes an empty line, which readStartFolder turns into a failure.
        readStartFolder(reply.code == 257 ? reply.text : QString());
        break;
    }
}

void FtpLogOnOperation::SubOperationDone(CommandState outcome)
{
    // A failed or cancelled AUTH TLS or protection step ends the log-on with that outcome.
    // Otherwise Securing goes on to USER, and Protecting goes on to FEAT.
    if (outcome != CommandState::Succeeded)
        finish(outcome);
    else if (m_state == State::Securing)
        sendUser();
    else
        sendFeatures();
}

void FtpLogOnOperation::sendUser()
{
    m_state = State::User;
    send(QStringLiteral("USER ") + m_session.Params().UserName);
}

// Over TLS the data connections are secured as well.
void FtpLogOnOperation::loggedIn()
{
    // A plain control channel skips the protection step.
    if (!m_session.Command().IsSecured()) {
        sendFeatures();
        return;
    }
    m_state = State::Protecting;
    push(std::make_unique<FtpDataProtectionOperation>(m_session));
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
    // The pattern drops the opening line, such as "211-Features:", so only feature lines are kept.
    static const QRegularExpression opening(QStringLiteral("^\\d{3}-"));
    if (m_state == State::Features && !opening.match(line).hasMatch())
        m_featureLines.append(line);
}

void FtpLogOnOperation::featureLine(const FtpReply& reply)
{
    // A 1xx reply is not the end of FEAT; the final line comes later.
    if (reply.IsPreliminary())
        return;
    m_session.SetFeatures(reply.code == 211 ? FtpFeatures::Parse(m_featureLines) : FtpFeatures());
    m_featureLines.clear();
    sendMlstOptions();
}

void FtpLogOnOperation::sendMlstOptions()
{
    const FtpFeatures& features = m_session.Features();
    static const QStringList kWanted = {QStringLiteral("type"), QStringLiteral("size"), QStringLiteral("modify"),
                                        QStringLiteral("perm"), QStringLiteral("UNIX.mode")};
    const QStringList offered = features.MlstFacts();
    const QStringList sent = features.MlstFactsSent();
    QString facts;
    bool missing = false;
    // Example: offered TYPE, SIZE and MODIFY, with TYPE and SIZE already sent, gives facts
    // "type;size;modify;" and missing true. Offered names are compared in upper case.
    for (const QString& fact : kWanted) {
        if (!offered.contains(fact.toUpper()))
            continue;
        facts += fact + QLatin1Char(';');
        missing = missing || !sent.contains(fact.toUpper());
    }
    // No MLSD, or every offered fact already sent (including none offered), goes straight to SYST.
    if (!features.Mlsd() || !missing) {
        sendSystem();
        return;
    }
    m_state = State::MlstOptions;
    send(QStringLiteral("OPTS MLST ") + facts);
}

void FtpLogOnOperation::sendSystem()
{
    m_state = State::System;
    send(QStringLiteral("SYST"));
}

void FtpLogOnOperation::sendFolder()
{
    const QString& folder = m_session.Params().RemoteFolder;
    // Without a folder in the settings, the PWD reports wherever the server put us.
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
    // Example: '257 "/home/u" is current' gives "/home/u", stored as "/home/u/"; the root "/"
    // keeps its single slash.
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
