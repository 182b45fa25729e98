#include "mail/fCheckMail.h"

#include "ui_fCheckMail.h"

#include "common/boxara/Boxara.h"
#include "common/mmEncrypt.h"
#include "common/ui/mmWindow.h"
#include "mail/engine/cMailSettings.h"
#include "mail/fPop3Site.h"
#include "mail/mBrivoMailMain.h"
#include "platform/net/WinsockError.h"
#include "platform/prompt/SystemMessageBox.h"
#include "platform/ui/net/CertificateDialog.h"

#include <QTimer>

#include <utility>

using platform::WinsockControl;

namespace {

QString quoted(const QString& text)
{
    return '\'' + text + '\'';
}

} // namespace

fCheckMail::fCheckMail(cMailList& mailList, cMailSettings& settings, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      ui(std::make_unique<Ui::fCheckMail>()), m_mailList(mailList), m_settings(settings), m_session(mailList)
{
    ui->setupUi(this);
    setFixedSize(sizeHint());
    m_textTimer.setSingleShot(true);
    m_textTimer.setInterval(150);
    connect(&m_textTimer, &QTimer::timeout, this, &fCheckMail::flushTexts);
    connect(&Winsock1, &WinsockControl::OnDataArrival, this, &fCheckMail::onDataArrival);
    connect(&Winsock1, &WinsockControl::OnError, this, &fCheckMail::onError);
    connect(&Winsock1, &WinsockControl::OnEncrypted, &m_session, &cPop3Session::OnEncrypted);
    connect(&Winsock1, &WinsockControl::OnCertificateQuestion, this, &fCheckMail::onCertificateQuestion);
    connect(&m_session, &cPop3Session::sendLine, this, [this](const QByteArray& line) { Winsock1.SendData(line); });
    connect(&m_session, &cPop3Session::commandSent, this, &fCheckMail::onCommandSent);
    connect(&m_session, &cPop3Session::closeRequested, this, [this] { Winsock1.Close(); });
    connect(&m_session, &cPop3Session::progress, this, &fCheckMail::showProgress);
    connect(&m_session, &cPop3Session::pop3Error, this, [this](const QString& reply) {
        tell(QStringLiteral("POP3 Error: ") + reply);
    });
    connect(&m_session, &cPop3Session::startTlsRequested, this, [this] { Winsock1.StartTls(); });
    connect(&m_session, &cPop3Session::stlsOffered, this, &fCheckMail::onStlsOffered);
    connect(&m_session, &cPop3Session::securityRefused, this, &fCheckMail::tell);
    connect(&Winsock1, &WinsockControl::OnClose, this, &fCheckMail::watchSoon);
    m_watch.setInterval(100);
    connect(&m_watch, &QTimer::timeout, this, &fCheckMail::watch);
    connect(ui->cmdNext, &QPushButton::clicked, this, &fCheckMail::onNext);
    connect(ui->cmdCancel, &QPushButton::clicked, this, &fCheckMail::onCancel);
}

fCheckMail::~fCheckMail() = default;

// Status texts change with every reply; they reach the screen a few times a second, which is all
// an eye can read, instead of laying out text thousands of times in a large mailbox.
void fCheckMail::showText(QLabel* label, const QString& text)
{
    m_pendingTexts.insert(label, text);
    if (!m_textTimer.isActive())
        m_textTimer.start();
}

// The progress bar paints itself on every new value; it follows the texts' pace.
void fCheckMail::showProgress(int value, int maximum)
{
    m_pendingProgress = {value, qMax(maximum, 1)};
    if (!m_textTimer.isActive())
        m_textTimer.start();
}

void fCheckMail::flushTexts()
{
    for (auto it = m_pendingTexts.cbegin(); it != m_pendingTexts.cend(); ++it)
        it.key()->setText(it.value());
    m_pendingTexts.clear();
    if (m_pendingProgress) {
        ui->prgBar1->setMaximum(m_pendingProgress->second);
        ui->prgBar1->setValue(m_pendingProgress->first);
        m_pendingProgress.reset();
    }
}

void fCheckMail::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    mmWindow::CenterOnScreen(this);
    if (m_started)
        return;
    m_started = true;
    m_cancelled = false;
    m_pendingTexts.clear();
    m_pendingProgress.reset();
    for (QLabel* label : {ui->lblCmd, ui->lblProgress, ui->lblTime})
        label->clear();
    QTimer::singleShot(0, this, &fCheckMail::run);
}

// The run is a queue of steps, each an account to clean up or to check; a step's connection is
// watched by a timer and by the socket's own signals, so the window's thread never waits.
void fCheckMail::run()
{
    const int accounts = m_settings.AccountCount();
    const auto& items = m_mailList.Items();
    m_steps.clear();
    m_running = true;
    m_deleting = std::any_of(items.cbegin(), items.cend(), [](const cMailList::Message& m) { return m->Delete; });
    for (int a = 1; m_deleting && a <= accounts; ++a)
        m_steps.push_back({Step::Delete, a});
    for (int a = 1; a <= accounts; ++a)
        m_steps.push_back({Step::Check, a});
    nextStep();
}

void fCheckMail::nextStep()
{
    while (!m_steps.empty() && !m_cancelled) {
        m_step = m_steps.front();
        m_steps.pop_front();
        if (m_step.kind == Step::Check)
            endDeletions();
        enableNext(m_step.account);
        if (startAttempt(false))
            return;
    }
    endDeletions();
    showText(ui->lblProgress, QString::number(m_mailList.Count()) + QStringLiteral(" are in the mail boxes !!!"));
    flushTexts();
    m_running = false;
    done(m_cancelled ? QDialog::Rejected : QDialog::Accepted);
}

void fCheckMail::reject()
{
    if (m_running)
        onCancel();
    else
        QDialog::reject();
}

void fCheckMail::endDeletions()
{
    if (!std::exchange(m_deleting, false))
        return;
    showText(ui->lblProgress, QStringLiteral("SPAM mails are deleted !!!"));
}

void fCheckMail::enableNext(int account)
{
    ui->cmdNext->setEnabled(account < m_settings.AccountCount());
}

// Connects for the current step; false when there is nothing to do or the user declined.
bool fCheckMail::startAttempt(bool retry)
{
    if (m_step.kind == Step::Delete && !hasMarkedMessages(m_settings.Account(m_step.account)))
        return false;
    if (Winsock1.State() != WinsockControl::sckClosed || !prepareAccount(m_step.account, retry))
        return false;
    if (m_step.kind == Step::Check) {
        m_session.Begin(m_server, m_user, m_password, m_settings.DownLines, {}, m_security);
        connectAndWatch(QStringLiteral("Checking mail box of ") + quoted(m_server) + QStringLiteral(" ..."),
                        QStringLiteral("Connecting ") + quoted(m_server) + QStringLiteral(" ..."));
        return true;
    }
    // This account's alone, made afresh for every attempt: a message left over from another
    // account would be deleted by its number or id in the wrong mailbox.
    QList<cMailList::Message> deletions;
    for (const cMailList::Message& m : m_mailList.Items()) {
        if (m->Delete && isOfAccount(*m, m_server, m_user))
            deletions.append(m);
    }
    if (deletions.isEmpty())
        return false;
    m_session.Begin(m_server, m_user, m_password, m_settings.DownLines, deletions, m_security);
    connectAndWatch(QStringLiteral("Deleting SPAM mail of ") + quoted(m_server) + QStringLiteral(" ..."),
                    QStringLiteral("Connecting to ") + quoted(m_server) + QStringLiteral(" ..."));
    return true;
}

// The connection of the current step has ended (closed, failed, cancelled or silent too long).
void fCheckMail::attemptEnded()
{
    m_connected = false;
    m_watch.stop();
    Winsock1.Close();
    if (!m_socketError.isEmpty()) {
        // The socket's error number is a Windows one; the words say what happened.
        platform::SystemMessageBox(std::exchange(m_socketError, QString()), m_server, platform::MB_ICONWARNING);
    }
    if (stepSucceeded() || m_cancelled || !startAttempt(true))
        nextStep();
}

bool fCheckMail::stepSucceeded()
{
    if (m_step.kind == Step::Check)
        return m_session.state() == cPop3Session::QuitSent;
    // Until the server confirms the QUIT nothing is deleted: the rows stay, and the account is
    // offered again.
    if (!m_session.Committed())
        return false;
    m_mailList.Remove(m_session.Deleted());
    reportNotFound();
    return true;
}

// The messages of this account: two accounts may live on one server.
bool fCheckMail::isOfAccount(const cMessage& message, const QString& server, const QString& user)
{
    return message.Server == server && message.User == user;
}

// An account with nothing to delete is not asked for a login, nor contacted.
bool fCheckMail::hasMarkedMessages(const MailAccount& account) const
{
    const auto& items = m_mailList.Items();
    return std::any_of(items.cbegin(), items.cend(), [&account](const cMailList::Message& m) {
        return m->Delete && isOfAccount(*m, account.Server, account.User);
    });
}

void fCheckMail::reportNotFound()
{
    const qsizetype left = m_session.NotFound().size();
    if (left == 0)
        return;
    platform::SystemMessageBox(QString::number(left)
                                   + QStringLiteral(" marked mails were not deleted: they are no longer where the last "
                                                    "check found them on the server."),
                               m_server, platform::MB_ICONWARNING);
}

bool fCheckMail::prepareAccount(int account, bool retry)
{
    if (retry && m_session.hasSentCommand()) {
        const QString question = QStringLiteral("Checking mail is failed on ") + quoted(m_server) + QStringLiteral(".\r\n")
            + QStringLiteral("Last command was ") + quoted(cPop3Session::Masked(m_session.lastCommand()))
            + QStringLiteral(".\r\nTry again ? \r\n");
        if (Boxara::instance().Show(question, QStringLiteral("Duopane"), QStringLiteral("&Yes"), QStringLiteral("&No")) != 0)
            return false;
    }
    MailAccount record = m_settings.Account(account);
    m_password = mmEncrypt::UnscramblePassword(record.Password);
    if (record.Server.isEmpty() || record.User.isEmpty() || record.Password.isEmpty() || retry) {
        if (!askLogin(record))
            return false;
        m_settings.SetAccount(account, record);
    }
    m_server = record.Server;
    m_user = record.User;
    m_port = record.PortNumber();
    m_security = record.SecurityKind();
    m_account = account;
    return true;
}

// The login window; the entered password serves this run even when it is not kept.
bool fCheckMail::askLogin(MailAccount& record)
{
    fPop3Site login(this);
    login.setServer(record.Server);
    login.setUser(record.User);
    login.setPassword(m_password);
    login.setSavePassword(record.SavesPassword());
    if (mBrivoMailMain::ShowModal(login) != QDialog::Accepted || login.Canceled())
        return false;
    record.Server = login.Server();
    record.User = login.User();
    m_password = login.Password();
    record.Password = login.SavePassword() ? mmEncrypt::ScramblePassword(m_password) : QString();
    record.SavePassword = login.SavePassword() ? QStringLiteral("1") : QStringLiteral("0");
    return true;
}

void fCheckMail::connectAndWatch(const QString& caption, const QString& progress)
{
    setWindowTitle(caption);
    showText(ui->lblProgress, progress);
    Winsock1.Close();
    Winsock1.SetLocalPort(0);
    if (m_security == Pop3Security::SslTls)
        Winsock1.ConnectTls(m_server, m_port);
    else
        Winsock1.Connect(m_server, m_port);
    showText(ui->lblCmd, QStringLiteral("Command: Connecting to ") + m_server);
    m_lastActivity.start();
    m_connected = true;
    m_watch.start();
}

// Every tick and every change of the socket: the status line, and whether the dialogue is over.
// Nothing ends while a question about this connection is open: its answer comes first.
void fCheckMail::watch()
{
    if (!m_connected || m_questionsOpen > 0)
        return;
    // A peer that hung up with nothing left to read has ended the dialogue too.
    if (Winsock1.State() == WinsockControl::sckClosing && Winsock1.BytesReceived() == 0)
        Winsock1.Close();
    refreshStatus();
    const qint64 waitMs = qint64(qMax(m_settings.WaitTime, 1)) * 1000;
    if (Winsock1.State() == WinsockControl::sckClosed || Winsock1.State() == WinsockControl::sckError || m_cancelled
        || m_lastActivity.elapsed() > waitMs)
        attemptEnded();
}

void fCheckMail::watchSoon()
{
    QTimer::singleShot(0, this, &fCheckMail::watch);
}

void fCheckMail::refreshStatus()
{
    const qint64 seconds = m_lastActivity.elapsed() / 1000;
    if (seconds != m_shownSeconds) {
        m_shownSeconds = seconds;
        showText(ui->lblTime, QString::number(seconds) + QStringLiteral(" seconds"));
    }
    switch (Winsock1.State()) {
    case WinsockControl::sckConnectionPending: showText(ui->lblProgress, QStringLiteral("Connection pending ...")); break;
    case WinsockControl::sckResolvingHost:
        showText(ui->lblProgress, QStringLiteral("Resolving host ") + quoted(m_server) + QStringLiteral(" ..."));
        break;
    case WinsockControl::sckConnecting:
    case WinsockControl::sckConnected:
        if (Winsock1.Tls() == WinsockControl::TlsState::Handshaking)
            showText(ui->lblProgress, QStringLiteral("Securing connection to ") + quoted(m_server) + QStringLiteral(" ..."));
        else if (Winsock1.State() == WinsockControl::sckConnecting)
            showText(ui->lblProgress, QStringLiteral("Connecting ") + quoted(m_server) + QStringLiteral(" ..."));
        break;
    case WinsockControl::sckClosing:
        showText(ui->lblProgress, QStringLiteral("Closing connection to ") + quoted(m_server) + QStringLiteral(" ..."));
        break;
    default: break;
    }
}

void fCheckMail::onDataArrival()
{
    m_lastActivity.start();
    refreshStatus();
    m_session.OnData(Winsock1.GetData());
}

// A message about the connection in flight; it ends no sooner than the user has read it.
void fCheckMail::tell(const QString& text)
{
    ++m_questionsOpen;
    platform::SystemMessageBox(text, m_server, platform::MB_ICONWARNING);
    --m_questionsOpen;
    watchSoon();
}

// Told once the connection's end is handled, before any retry question.
void fCheckMail::onError(int, const QString& description)
{
    Winsock1.Close();
    m_socketError = description;
    watchSoon();
}

// The user's time with the question is not the server's silence.
void fCheckMail::onCertificateQuestion()
{
    ++m_questionsOpen;
    const bool accepted = platform::CertificateDialog::Ask(Winsock1.CertificateQuestion(), this);
    --m_questionsOpen;
    m_lastActivity.start();
    Winsock1.AnswerCertificate(accepted);
}

// Told once, in the account window; the account itself is left as the user set it.
void fCheckMail::onStlsOffered()
{
    MailAccount record = m_settings.Account(m_account);
    if (record.Server != m_server || record.HintKind() != StlsHint::Unknown)
        return;
    record.SetHint(StlsHint::Offered);
    m_settings.SetAccount(m_account, record);
}

void fCheckMail::onCommandSent(const QString& masked)
{
    showText(ui->lblCmd, QStringLiteral("Command: ") + masked);
    const QString position = QString::number(m_session.current()) + '/' + QString::number(m_session.count());
    if (m_session.state() == cPop3Session::TopSent)
        showText(ui->lblProgress, QStringLiteral("Checking mail ") + position + QStringLiteral(" ... "));
    else if (m_session.state() == cPop3Session::DeleSent || m_session.state() == cPop3Session::IdentitySent)
        showText(ui->lblProgress, QStringLiteral("Deleting mail ") + position + QStringLiteral(" ... "));
    else if (m_session.state() == cPop3Session::UserSent)
        showText(ui->lblProgress, QStringLiteral("Connecting to ") + m_server + QStringLiteral(" ..."));
}

void fCheckMail::onNext()
{
    if (Winsock1.State() == WinsockControl::sckConnected)
        m_session.Quit();
    else
        Winsock1.Close();
}

void fCheckMail::onCancel()
{
    onNext();
    m_cancelled = true;
    m_session.setState(cPop3Session::Closed);
}
