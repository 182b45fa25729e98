#include "ftp/engine/FtpControlChannel.h"

#include "ftp/engine/mFTPMain.h"
#include "platform/core/DoEvents.h"

using platform::WinsockControl;

FtpControlChannel::FtpControlChannel(FtpEngineHost& host, QObject* parent)
    : QObject(parent)
    , m_host(host)
{
    m_clock.start();
    connect(&m_winsock1, &WinsockControl::OnDataArrival, this, &FtpControlChannel::dataArrival);
    connect(&m_winsock1, &WinsockControl::OnError, this, &FtpControlChannel::socketError);
    connect(&m_winsock1, &WinsockControl::OnClose, this, &FtpControlChannel::controlClosed);
    connect(&m_winsock1, &WinsockControl::OnConnect, this, [this] {
        LogLine(FtpLogColour::Magenta, QStringLiteral("Connected to %1:%2")
                                           .arg(m_winsock1.RemoteHostIP()).arg(m_winsock1.RemotePort()));
    });
}

void FtpControlChannel::BeginCommand()
{
    if (m_state == CommandState::Closing) {
        m_host.UnloadWindow();
        return;
    }
    m_state = CommandState::Pending;
    Touch();
}

void FtpControlChannel::EndCommand(CommandState state)
{
    if (m_state == CommandState::Closing) {
        m_host.UnloadWindow();
        return;
    }
    m_host.ShowStatus(QString(), 2);
    m_state = state;
}

void FtpControlChannel::EnterClosing()
{
    m_lastCommand.clear();
    m_state = CommandState::Closing;
}

bool FtpControlChannel::Open(const QString& host, quint16 port)
{
    m_reader.clear();
    m_winsock1.Close();
    m_winsock1.SetRemoteHost(host);
    m_winsock1.SetRemotePort(port);
    return m_winsock1.Connect() == 0;
}

void FtpControlChannel::SendRaw(const QString& line)
{
    m_lastCommand = line;
    Touch();
    LogLine(FtpLogColour::Blue, line);
    m_winsock1.SendData((line + QLatin1String("\r\n")).toUtf8());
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
    LogLine(reply.code == 332 || reply.IsError() ? FtpLogColour::Red : FtpLogColour::Black, line);
    if (reply.IsFinal())
        emit Replied(reply);
}

void FtpControlChannel::LogLine(FtpLogColour colour, const QString& text)
{
    QString shown = mFTPMain::MaskPassword(text);
    if (!shown.endsWith(QLatin1String("\r\n")) && !shown.endsWith(QLatin1Char('\n')))
        shown += QLatin1String("\r\n");
    m_host.AppendLog(colour, shown);
}

void FtpControlChannel::socketError(int number, const QString& description)
{
    LogLine(FtpLogColour::Red, QStringLiteral("%1 : %2").arg(number).arg(description));
    emit Broken();
}

void FtpControlChannel::QuitControl()
{
    if (m_winsock1.State() != WinsockControl::sckClosed)
        SendRaw(QStringLiteral("QUIT"));
    m_winsock1.Close();
    platform::DoEvents();
}

void FtpControlChannel::Reset()
{
    if (m_winsock1.State() != WinsockControl::sckClosed)
        QuitControl();
    m_reader.clear();
    m_lastCommand.clear();
}
