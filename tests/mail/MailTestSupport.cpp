/*
 * Helpers the mail tests use to set up accounts, build raw messages and drive the checking and
 * list windows. addAccount stores one account record with its password scrambled, and mail()
 * builds the CR LF text of one message. typePassword and runWindow are answers handed to the
 * scripted prompt. deleteSpam queues both answers the delete path needs before it presses the
 * button.
 */
#include "tests/mail/MailTestSupport.h"

#include "common/mmEncrypt.h"
#include "mail/fCheckMail.h"
#include "mail/fListMail.h"
#include "platform/prompt/SystemMessageBox.h"
#include "tests/support/ScriptedPrompt.h"
#include "mail/fPop3Site.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

namespace mailtest {

void addAccount(cMailSettings& settings, const QString& server, quint16 port, const QString& user,
                const QString& password, Pop3Security security)
{
    // The port goes into the record as text, and the password is scrambled before the record is
    // stored.
    MailAccount account{server + " account", server, user, mmEncrypt::ScramblePassword(password),
                        QString::number(port), QStringLiteral("1")};
    account.SetSecurity(security);
    settings.Accounts.Add(account.Record());
}

QByteArray mail(const QString& from, const QString& subject, const QString& id, const QByteArray& body)
{
    QByteArray text = "Return-Path: <bounce@example.net>\r\nFrom: " + from.toUtf8() + "\r\nTo: joe@example.com\r\nSubject: "
        + subject.toUtf8() + "\r\nDate: Tue, 05 Mar 2002 21:10:05 +0900\r\n";
    // An empty id leaves the Message-ID line out, for tests of messages that have none.
    if (!id.isEmpty())
        text += "Message-ID: <" + id.toUtf8() + ">\r\n";
    return text + "\r\n" + body;
}

bool runCheck(cMailList& list, cMailSettings& settings)
{
    fCheckMail window(list, settings);
    window.Initialize();
    window.exec();
    return !window.Cancelled();
}

platform::Answer typePassword(const platform::Question& q, const QString& password, bool save)
{
    auto* login = qobject_cast<fPop3Site*>(q.window);
    // A question from any window other than the login window gets -1 and an empty payload.
    if (!login)
        return {-1, {}};
    login->findChild<QLineEdit*>("txtPop3Account_2")->setText(password);
    login->findChild<QCheckBox*>("chkSavePassword")->setChecked(save);
    login->findChild<QPushButton*>("cmdOk")->click();
    return {1, {}};
}

platform::Answer runWindow(const platform::Question& q)
{
    // Without a run function the answer is -1.
    return {q.run ? q.run() : -1, {}};
}

QString deleteSpam(cMailList& list, cMailSettings& settings, const std::function<void()>& mark)
{
    fCheckMail check(list, settings);
    fListMail window(list, settings, check);
    // The caption is read before mark and the click, so it is the one shown before deleting.
    const QString caption = window.windowTitle();
    mark();
    // Both answers are queued before the click that raises them: the message box is answered yes,
    // and the POP3 Mail window is really shown.
    duopane::test::prompt().expect(platform::QuestionKind::SystemMessageBox, "marked SPAM from the server?", platform::IDYES);
    duopane::test::prompt().expect(platform::QuestionKind::Modal, "POP3 Mail", runWindow);
    window.findChild<QPushButton*>("cmdMail_1")->click();
    return caption;
}

} // namespace mailtest
