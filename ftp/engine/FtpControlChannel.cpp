#include "ftp/engine/FtpControlChannel.h"

#include "ftp/engine/mFTPMain.h"

#include <utility>

using platform::WinsockControl;

namespace {
constexpr int kHoldBoundMs = 10000;
}

FtpControlChannel::FtpControlChannel(QObject* parent)
    : QObject(parent)
{
    m_clock.start();
    connect(&m_winsock1, &WinsockControl::OnDataArrival, this, &FtpControlChannel::dataArrival);
    connect(&m_winsock1, &WinsockControl::OnError, this, &FtpControlChannel::socketError);
    connect(&m_winsock1, &WinsockControl::OnClose, this, &FtpControlChannel::controlClosed);
    connect(&m_winsock1, &WinsockControl::OnConnect, this, [this] {
        log(FtpLogKind::Connected, m_winsock1.RemoteHostIP(), 0, m_winsock1.RemotePort());
    });
    connect(&m_winsock1, &WinsockControl::OnEncrypted, this, [this] {
        log(FtpLogKind::Secured, m_winsock1.TlsDescription());
        Touch();
        emit Secured();
    });
    connect(&m_winsock1, &WinsockControl::OnCertificateQuestion, this, &FtpControlChannel::CertificateQuestion);
    // A server that never sends the owed replies holds nothing up for long.
    m_holdBound.setSingleShot(true);
    m_holdBound.setInterval(kHoldBoundMs);
    connect(&m_holdBound, &QTimer::timeout, this, [this] {
        m_discard = 0;
        sendHeld();
    });
}

void FtpControlChannel::log(FtpLogKind kind, const QString& text, int code, qint64 number)
{
    emit Logged({kind, FtpDirection::Down, code, text, {}, number});
}

void FtpControlChannel::BeginCommand()
{
    if (m_state == CommandState::Closing)
        return;
    m_state = CommandState::Pending;
    Touch();
}

void FtpControlChannel::EndCommand(CommandState state)
{
    if (m_state == CommandState::Closing)
        return;
    m_state = state;
}

void FtpControlChannel::EnterClosing()
{
    m_lastCommand.clear();
    m_state = CommandState::Closing;
}

bool FtpControlChannel::Open(const QString& host, quint16 port, bool implicitTls)
{
    m_reader.clear();
    m_winsock1.Close();
    m_winsock1.SetRemoteHost(host);
    m_winsock1.SetRemotePort(port);
    // The greeting is the first reply owed.
    m_owed = 1;
    m_discard = 0;
    forgetHeld();
    m_socketError = 0;
    m_socketErrorText.clear();
    return (implicitTls ? m_winsock1.ConnectTls(host, port) : m_winsock1.Connect()) == 0;
}

bool FtpControlChannel::StartTls()
{
    // What the server sent before its handshake would be read as if it came encrypted.
    m_reader.clear();
    return m_winsock1.StartTls() == 0;
}

platform::TlsSettings FtpControlChannel::DataTls() const
{
    return {m_winsock1.RemoteHost(), m_winsock1.TlsSession(), m_winsock1.ServerCertificate()};
}

void FtpControlChannel::SendRaw(const QString& line)
{
    m_lastCommand = line;
    Touch();
    // ABOR is meant for what is still running: it never waits.
    const bool abort = line.compare(QLatin1String("ABOR"), Qt::CaseInsensitive) == 0;
    if (m_discard > 0 && !abort) {
        m_held.append(line);
        if (!m_holdBound.isActive())
            m_holdBound.start();
        return;
    }
    write(line);
}

void FtpControlChannel::write(const QString& line)
{
    ++m_owed;
    log(FtpLogKind::Sent, mFTPMain::MaskPassword(line));
    m_winsock1.SendData((line + QLatin1String("\r\n")).toUtf8());
}

// The commands of a stopped operation that had not gone out yet never go.
void FtpControlChannel::DiscardOwedReplies()
{
    m_discard = m_owed;
    forgetHeld();
}

void FtpControlChannel::sendHeld()
{
    m_holdBound.stop();
    if (m_held.isEmpty())
        return;
    // The wait for the server's answer starts when the command goes out.
    Touch();
    for (const QString& line : std::exchange(m_held, {}))
        write(line);
}

void FtpControlChannel::forgetHeld()
{
    m_holdBound.stop();
    m_held.clear();
}

bool FtpControlChannel::IsAlive() const
{
    switch (m_winsock1.State()) {
    case WinsockControl::sckResolvingHost:
    case WinsockControl::sckHostResolved:
    case WinsockControl::sckConnecting:
    case WinsockControl::sckConnected:
        return true;
    default:
        return false;
    }
}

// The server hung up: what it sent before is still read first.
void FtpControlChannel::controlClosed()
{
    dataArrival();
    emit Broken();
}

void FtpControlChannel::dataArrival()
{
    const QByteArray bytes = m_winsock1.GetData();
    m_reader.feed(bytes, [this](const QByteArray& line) {
        // Servers speak UTF-8 or plain ASCII; invalid bytes become replacement characters.
        HandleReply(QString::fromUtf8(line));
    });
}

void FtpControlChannel::HandleReply(const QString& line)
{
    const FtpReply reply = FtpReply::FromLine(line);
    log(FtpLogKind::Reply, line, reply.code);
    if (!reply.IsFinal()) {
        if (m_discard == 0)
            emit Continued(line);
        return;
    }
    const bool completes = !reply.IsPreliminary();
    if (completes && m_owed > 0)
        --m_owed;
    // A reply to a command of a stopped operation; replies come in the order of the commands.
    if (m_discard > 0) {
        if (completes && --m_discard == 0)
            sendHeld();
        return;
    }
    emit Replied(reply);
}

void FtpControlChannel::socketError(int number, const QString& description)
{
    m_socketError = number;
    m_socketErrorText = description;
    log(FtpLogKind::SocketError, description, number);
    emit Broken();
}

void FtpControlChannel::QuitControl()
{
    // Closing at once: what waits would never go out.
    forgetHeld();
    if (m_winsock1.State() != WinsockControl::sckClosed) {
        m_lastCommand = QStringLiteral("QUIT");
        write(m_lastCommand);
    }
    m_winsock1.Close();
}

void FtpControlChannel::Reset()
{
    if (m_winsock1.State() != WinsockControl::sckClosed)
        QuitControl();
    m_reader.clear();
    m_lastCommand.clear();
    m_owed = 0;
    m_discard = 0;
    forgetHeld();
}
