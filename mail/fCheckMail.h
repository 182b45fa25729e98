#pragma once

#include "mail/engine/MailAccount.h"
#include "mail/engine/cMailList.h"
#include "mail/engine/cPop3Session.h"
#include "platform/net/WinsockControl.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QHash>
#include <QTimer>

#include <deque>
#include <memory>
#include <optional>

class QLabel;
class cMailSettings;

namespace Ui {
class fCheckMail;
}

// "POP3 Mail...": on its first showing deletes the messages marked for deletion on their
// servers, then fetches the top of every message of every account into the mail list, and
// closes itself. The dialogue itself is the session's; the window connects it to the socket,
// watches it, asks for logins and lets the user skip an account or cancel.
class fCheckMail : public QDialog {
    Q_OBJECT
public:
    fCheckMail(cMailList& mailList, cMailSettings& settings, QWidget* parent = nullptr);
    ~fCheckMail() override;

    // The next showing runs both phases again.
    void Initialize() { m_started = false; }
    bool Cancelled() const { return m_cancelled; }
    bool HasNewMail() const { return m_mailList.UnreadCount() > 0; }

    platform::WinsockControl Winsock1;

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct Step {
        enum Kind { Delete, Check } kind = Check;
        int account = 0;
    };

    void reject() override; // Esc is Cancel while a run is on: the run ends and closes the window
    void run();
    void nextStep();
    void endDeletions();
    bool startAttempt(bool retry);
    void attemptEnded();
    bool stepSucceeded();
    bool prepareAccount(int account, bool retry);
    bool askLogin(MailAccount& record);
    static bool isOfAccount(const cMessage& message, const QString& server, const QString& user);
    bool hasMarkedMessages(const MailAccount& account) const;
    void reportNotFound();
    void connectAndWatch(const QString& caption, const QString& progress);
    void watch();
    void watchSoon();
    void tell(const QString& text);
    void refreshStatus();
    void showText(QLabel* label, const QString& text);
    void showProgress(int value, int maximum);
    void flushTexts();
    void enableNext(int account);

    void onDataArrival();
    void onError(int number, const QString& description);
    void onCertificateQuestion();
    void onStlsOffered();
    void onCommandSent(const QString& masked);
    void onNext();
    void onCancel();

    std::unique_ptr<Ui::fCheckMail> ui;
    cMailList& m_mailList;
    cMailSettings& m_settings;
    cPop3Session m_session;
    QString m_server;
    QString m_user;
    QString m_password;
    quint16 m_port = 110;
    Pop3Security m_security = Pop3Security::None;
    int m_account = 0; // the number of the account being served
    std::deque<Step> m_steps;
    Step m_step;            // the one being served
    bool m_running = false;
    bool m_deleting = false; // the run began with deletions, not yet reported done
    bool m_connected = false; // the step's connection is in flight
    int m_questionsOpen = 0;
    QString m_socketError;
    QTimer m_watch;
    QElapsedTimer m_lastActivity;
    bool m_started = false;
    bool m_cancelled = false;
    qint64 m_shownSeconds = -1;
    QHash<QLabel*, QString> m_pendingTexts;
    std::optional<std::pair<int, int>> m_pendingProgress; // value, maximum
    QTimer m_textTimer;
};
