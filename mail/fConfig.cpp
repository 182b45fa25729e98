/*
 * Edits the mail settings in a dialog: POP3 accounts, checking and sound options, the default mail
 * client and the spam keyword lists. The boxes show one account at a time, and m_shownAccount
 * tracks which one (0 for none). When the list row changes, the boxes are stored back into the
 * settings before the next account is loaded. OK stores the shown account and the general fields,
 * then saves. Cancel reloads the settings and keeps only the STLS hints this window has shown,
 * which it records in m_hinted under a key of server and user joined by a newline.
 */
#include "mail/fConfig.h"

#include "ui_fConfig.h"

#include "common/mmEncrypt.h"
#include "common/ui/mmWindow.h"
#include "mail/engine/cMailSettings.h"
#include "mail/mBrivoMailMain.h"
#include "platform/prompt/Prompt.h"
#include "platform/ui/sound/SoundService.h"

namespace {

// True when the trimmed text reads as an unsigned whole number, so an empty or garbled port text
// gives false.
bool isNumber(const QString& text)
{
    bool ok = false;
    text.trimmed().toUInt(&ok);
    return ok;
}

// The whole number a text starts with, 0 when none.
qint32 leadingNumber(const QString& text)
{
    const QString t = text.trimmed();
    qsizetype n = 0;
    // At most nine digits are taken, so the value fits a qint32: "12345678901" gives 123456789 and
    // "30s" gives 30. "-5" or "abc" leave an empty text, which toInt reads as 0.
    while (n < t.size() && n < 9 && t[n].isDigit())
        ++n;
    return t.left(n).toInt();
}

QStringList entries(const QListWidget* list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}

void fillKeywords(QListWidget* list, const QStringList& keywords)
{
    list->clear();
    for (const QString& k : keywords) {
        // Empty keywords from the settings are left out of the list.
        if (!k.isEmpty())
            list->addItem(k);
    }
    // -1 leaves an empty list with no selection, which keeps its rename and remove buttons
    // disabled.
    list->setCurrentRow(list->count() > 0 ? 0 : -1);
}

// After removing the entry at row: the entry now there, or the last one.
void removeEntry(QListWidget* list)
{
    const int row = list->currentRow();
    // With no row selected, nothing is removed.
    if (row < 0)
        return;
    delete list->takeItem(row);
    // Removing row 2 of three leaves two rows, and qMin(2, 1) selects row 1. Removing the only row
    // gives qMin(0, -1) = -1, which selects nothing.
    list->setCurrentRow(qMin(row, list->count() - 1));
}

} // namespace

fConfig::fConfig(cMailSettings& settings, Tab tab, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      ui(std::make_unique<Ui::fConfig>()), m_settings(settings)
{
    ui->setupUi(this);
    // The window keeps room for the STLS hint, which some accounts show.
    QSizePolicy hintSpace = ui->lblStlsHint->sizePolicy();
    hintSpace.setRetainSizeWhenHidden(true);
    ui->lblStlsHint->setSizePolicy(hintSpace);
    ui->lblStlsHint->hide();
    // Every line edit is cleared first, so any box not filled below starts empty.
    const QList<QLineEdit*> boxes = findChildren<QLineEdit*>();
    for (QLineEdit* box : boxes)
        box->clear();
    // The list's currentRowChanged is not connected yet at this point, and fillAccounts loads the
    // first account itself.
    fillAccounts(1);
    ui->chkPop3ManualCheck->setChecked(settings.ManualChecking == 1);
    ui->txtPOP3DownLines->setText(QString::number(settings.DownLines));
    ui->txtPOP3CheckTime->setText(QString::number(settings.CheckTime));
    ui->txtPOP3WaitTime->setText(QString::number(settings.WaitTime));
    ui->txtPOP3SoundFile->setText(settings.SoundFile);
    ui->txtDefEmailClient->setText(settings.DefaultMailClient());
    fillKeywords(ui->lstSpamSender, settings.SpamSender);
    fillKeywords(ui->lstSpamSubject, settings.SpamSubject);
    ui->tabConfig->setCurrentIndex(tab);

    connect(ui->lstPop3Account, &QListWidget::currentRowChanged, this, &fConfig::showAccount);
    // showAccount blocks the combo while loading, so this handler runs only on the user's choice.
    connect(ui->cboPop3Security, &QComboBox::currentIndexChanged, this, &fConfig::onSecurityChosen);
    connect(ui->cmdPOP3_0, &QPushButton::clicked, this, &fConfig::onNewAccount);
    connect(ui->cmdPOP3_1, &QPushButton::clicked, this, &fConfig::onDeleteAccount);
    connect(ui->chkPop3ManualCheck, &QCheckBox::toggled, this, &fConfig::updateEnabled);
    connect(ui->lstSpamSender, &QListWidget::currentRowChanged, this, &fConfig::updateEnabled);
    connect(ui->lstSpamSubject, &QListWidget::currentRowChanged, this, &fConfig::updateEnabled);
    connect(ui->cmdPop3Sound_0, &QPushButton::clicked, this, [this] {
        browse(QStringLiteral("Select Wave File"), QStringLiteral("Wave Files (*.wav);;All Files (*)"), QStringLiteral("wav"),
               ui->txtPOP3SoundFile);
    });
    connect(ui->cmdPop3Sound_1, &QPushButton::clicked, this, [this] { platform::PlaySoundFile(ui->txtPOP3SoundFile->text()); });
    connect(ui->cmdDefEmailClient_2, &QPushButton::clicked, this, [this] {
        browse(QStringLiteral("Select Default Email Client"), QStringLiteral("Wave Files (*.exe);;All Files (*)"),
               QStringLiteral("exe"), ui->txtDefEmailClient);
    });
    // The two flags are subject, then rename.
    connect(ui->cmdSpamSender_0, &QPushButton::clicked, this, [this] { askKeyword(ui->lstSpamSender, false, false); });
    connect(ui->cmdSpamSender_1, &QPushButton::clicked, this, [this] { removeEntry(ui->lstSpamSender); });
    connect(ui->cmdSpamSender_2, &QPushButton::clicked, this, [this] { askKeyword(ui->lstSpamSender, false, true); });
    connect(ui->cmdSpamSubject_0, &QPushButton::clicked, this, [this] { askKeyword(ui->lstSpamSubject, true, false); });
    connect(ui->cmdSpamSubject_1, &QPushButton::clicked, this, [this] { removeEntry(ui->lstSpamSubject); });
    connect(ui->cmdSpamSubject_2, &QPushButton::clicked, this, [this] { askKeyword(ui->lstSpamSubject, true, true); });
    connect(ui->cmdHelp, &QPushButton::clicked, this, &fConfig::onHelp);
    connect(ui->cmdOk, &QPushButton::clicked, this, &fConfig::onOk);
    connect(ui->cmdCancel, &QPushButton::clicked, this, &fConfig::reject);
    updateEnabled();
    mBrivoMailMain::ApplyFont(this, settings.FontName);
    // The size is fixed after the font is applied, so it fits the chosen font. The hidden hint
    // label's room is included.
    setFixedSize(sizeHint());
    mmWindow::CenterOnScreen(this);
}

void fConfig::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // showStlsHint does nothing while the window is hidden, so the hint for the first account,
    // which was skipped during construction, is shown here.
    showStlsHint(m_shownAccount);
}

fConfig::~fConfig() = default;

void fConfig::fillAccounts(int select)
{
    // Without the blocker, clear() would call showAccount, which would store the boxes into
    // account m_shownAccount. After a removal, that number can belong to another account.
    QSignalBlocker quiet(ui->lstPop3Account);
    ui->lstPop3Account->clear();
    for (int n = 1; n <= m_settings.AccountCount(); ++n)
        ui->lstPop3Account->addItem(m_settings.Account(n).Name);
    // The reset lets showAccount load the selection without storing the boxes, which may still
    // hold a removed account. Callers store the shown account first when it matters.
    m_shownAccount = 0;
    // A select outside 1..count, such as 0 after the last account is removed, leaves nothing
    // selected.
    ui->lstPop3Account->setCurrentRow(select >= 1 && select <= m_settings.AccountCount() ? select - 1 : -1);
    showAccount();
}

void fConfig::showAccount()
{
    // Rows start at 0 and accounts at 1, so no selection gives 0.
    const int selected = ui->lstPop3Account->currentRow() + 1;
    // The boxes still hold the previously shown account, so they are stored before being
    // overwritten. Selecting the same row again stores nothing.
    if (m_shownAccount != 0 && m_shownAccount != selected)
        storeShownAccount();
    m_shownAccount = selected;
    if (selected > 0) {
        const MailAccount a = m_settings.Account(selected);
        ui->txtPop3Account_0->setText(a.Name);
        ui->txtPop3Account_1->setText(a.Server);
        ui->txtPop3Account_2->setText(a.User);
        ui->txtPop3Account_3->setText(mmEncrypt::UnscramblePassword(a.Password));
        {
            QSignalBlocker quiet(ui->cboPop3Security);
            // Blocked so that onSecurityChosen does not rewrite the port box while the account is
            // only being loaded.
            ui->cboPop3Security->setCurrentIndex(int(a.SecurityKind()));
        }
        // Records the security the port box currently belongs to, which onSecurityChosen compares
        // against.
        m_shownSecurity = int(a.SecurityKind());
        ui->txtPop3Account_4->setText(isNumber(a.Port) ? a.Port.trimmed() : QString::number(a.PortNumber()));
        ui->chkSavePassword->setChecked(a.SavesPassword());
    } else {
        for (QLineEdit* box : {ui->txtPop3Account_0, ui->txtPop3Account_1, ui->txtPop3Account_2, ui->txtPop3Account_3,
                               ui->txtPop3Account_4})
            box->clear();
        ui->chkSavePassword->setChecked(false);
    }
    showStlsHint(selected);
    updateEnabled();
}

// A server seen offering STLS to this account, which sends its password in clear: told once.
void fConfig::showStlsHint(int account)
{
    // Hiding first means every early return below leaves the hint hidden.
    ui->lblStlsHint->hide();
    // The hint is neither shown nor marked Shown before the user can see the window.
    if (account < 1 || account > m_settings.AccountCount() || !isVisible())
        return;
    MailAccount a = m_settings.Account(account);
    const QString key = a.Server + QLatin1Char('\n') + a.User;
    // m_hinted keeps the hint visible for an account this window has already turned to Shown, for
    // example when that account is selected again.
    const bool offered = a.HintKind() == StlsHint::Offered || m_hinted.contains(key);
    // The hint appears only while None is chosen in the combo, so switching to a secure kind hides
    // it.
    if (!offered || ui->cboPop3Security->currentIndex() != int(Pop3Security::None))
        return;
    ui->lblStlsHint->show();
    m_hinted.insert(key);
    // Once marked Shown, the account is no longer Offered, so a later window does not show the
    // hint again.
    a.SetHint(StlsHint::Shown);
    m_settings.SetAccount(account, a);
}

// Another security brings its own port, unless the user typed one of their own.
void fConfig::onSecurityChosen(int index)
{
    const auto before = Pop3Security(m_shownSecurity);
    const auto chosen = Pop3Security(index);
    // A port equal to the old security's default follows the new security's default. Any other
    // typed port stays as it is.
    if (ui->txtPop3Account_4->text().trimmed() == QString::number(MailAccount::DefaultPort(before)))
        ui->txtPop3Account_4->setText(QString::number(MailAccount::DefaultPort(chosen)));
    m_shownSecurity = index;
    showStlsHint(m_shownAccount);
}

void fConfig::storeShownAccount()
{
    const int n = m_shownAccount;
    // Nothing is stored without a shown account or with an empty name box, and in that case the
    // account's other edits are dropped as well.
    if (n < 1 || n > m_settings.AccountCount() || ui->txtPop3Account_0->text().trimmed().isEmpty())
        return;
    MailAccount a = m_settings.Account(n);
    a.Name = ui->txtPop3Account_0->text().trimmed();
    a.Server = ui->txtPop3Account_1->text().trimmed();
    a.User = ui->txtPop3Account_2->text().trimmed();
    a.Password = mmEncrypt::ScramblePassword(ui->txtPop3Account_3->text().trimmed());
    a.SetSecurity(Pop3Security(ui->cboPop3Security->currentIndex()));
    const QString port = ui->txtPop3Account_4->text().trimmed();
    // A port that is not a number falls back to the default port of the chosen security.
    a.Port = isNumber(port) ? port : QString::number(MailAccount::DefaultPort(a.SecurityKind()));
    a.SavePassword = ui->chkSavePassword->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    m_settings.SetAccount(n, a);
    // The list row shows the account name, so it follows a rename.
    if (QListWidgetItem* entry = ui->lstPop3Account->item(n - 1))
        entry->setText(a.Name);
}

void fConfig::updateEnabled()
{
    // The account boxes and the delete button need a selected account. The check-interval box is
    // disabled under manual checking, and rename and remove need a selected keyword.
    const bool account = ui->lstPop3Account->currentRow() >= 0;
    for (QWidget* w : std::initializer_list<QWidget*>{ui->txtPop3Account_0, ui->txtPop3Account_1, ui->txtPop3Account_2,
                                                      ui->txtPop3Account_3, ui->txtPop3Account_4, ui->chkSavePassword,
                                                      ui->cboPop3Security, ui->cmdPOP3_1})
        w->setEnabled(account);
    ui->txtPOP3CheckTime->setEnabled(!ui->chkPop3ManualCheck->isChecked());
    const bool sender = ui->lstSpamSender->currentRow() >= 0;
    const bool subject = ui->lstSpamSubject->currentRow() >= 0;
    ui->cmdSpamSender_1->setEnabled(sender);
    ui->cmdSpamSender_2->setEnabled(sender);
    ui->cmdSpamSubject_1->setEnabled(subject);
    ui->cmdSpamSubject_2->setEnabled(subject);
}

void fConfig::onNewAccount()
{
    // The shown account is stored first, because fillAccounts resets m_shownAccount without
    // storing.
    storeShownAccount();
    // A new account is secured from the start, as mail providers want it.
    MailAccount fresh{QStringLiteral("New%1").arg(m_settings.AccountCount() + 1), {}, {}, {}, {}, {}};
    fresh.SetSecurity(Pop3Security::SslTls);
    m_settings.Accounts.Add(fresh.Record());
    fillAccounts(m_settings.AccountCount());
}

void fConfig::onDeleteAccount()
{
    const int n = ui->lstPop3Account->currentRow() + 1;
    if (n < 1)
        return;
    m_settings.Accounts.Remove(n);
    // qMin selects the account that moved into row n, or else the last one. Removing the only
    // account gives 0, which selects nothing. The removed account's edits are not stored.
    fillAccounts(qMin(n, m_settings.AccountCount()));
}

void fConfig::browse(const QString& title, const QString& filter, const QString& extension, QLineEdit* box)
{
    platform::Question q;
    q.kind = platform::QuestionKind::OpenFile;
    q.title = title;
    q.details.insert(QStringLiteral("folder"), box->text());
    q.details.insert(QStringLiteral("filter"), filter);
    q.details.insert(QStringLiteral("defaultExtension"), extension);
    const platform::Answer answer = platform::ask(q);
    // Only choice 1 with a non-empty path replaces the box. Any other answer leaves the box
    // unchanged.
    if (answer.choice == 1 && !answer.value.toString().isEmpty())
        box->setText(answer.value.toString());
}

void fConfig::askKeyword(QListWidget* list, bool subject, bool rename)
{
    // A rename needs a selected row, because currentItem() is read below.
    if (rename && list->currentRow() < 0)
        return;
    const QString title = rename ? QStringLiteral("Rename Spam Mail") : QStringLiteral("New Spam Mail");
    const QString text = subject ? QStringLiteral("Type new spam mail subject keyword\r\nsuch as \"ILOVEYOU\" or \"MELISSA\":")
                                 : QStringLiteral("Type new spam mail address keyword\r\nsuch as winner@prize-notice.example or @bulk-offers.example:");
    // For a rename, the current keyword is offered as the starting text. An empty optional changes
    // nothing.
    const std::optional<QString> typed = platform::InputBox(text, title, rename ? list->currentItem()->text() : QString());
    if (!typed)
        return;
    QString keyword = *typed;
    // One leading and one trailing asterisk are dropped, since holdsAny in mSpamRule already
    // matches by containment. "*@bulk*" becomes "@bulk", and "*" alone becomes empty and is
    // refused. Duplicates are added as they are.
    if (keyword.startsWith('*'))
        keyword.remove(0, 1);
    if (keyword.endsWith('*'))
        keyword.chop(1);
    if (keyword.isEmpty())
        return;
    if (rename) {
        list->currentItem()->setText(keyword);
    } else {
        list->addItem(keyword);
        list->setCurrentRow(list->count() - 1);
    }
}

void fConfig::onHelp()
{
    mBrivoMailMain::Inform(QStringLiteral("1. All passwords are stored as encrypted text for the password protection.\r\n"
                                          "2. All POP3 email account details are stored in the settings file (~/.config/duopane/user.reg).\r\n"));
}

void fConfig::onOk()
{
    // The shown account's boxes are stored before saving, so their last edits are kept.
    storeShownAccount();
    // leadingNumber turns empty or non-numeric input into 0.
    m_settings.DownLines = leadingNumber(ui->txtPOP3DownLines->text());
    m_settings.CheckTime = leadingNumber(ui->txtPOP3CheckTime->text());
    m_settings.WaitTime = leadingNumber(ui->txtPOP3WaitTime->text());
    m_settings.SoundFile = ui->txtPOP3SoundFile->text();
    m_settings.SetDefaultMailClient(ui->txtDefEmailClient->text());
    m_settings.ManualChecking = ui->chkPop3ManualCheck->isChecked() ? 1 : 0;
    m_settings.SpamSender = entries(ui->lstSpamSender);
    m_settings.SpamSubject = entries(ui->lstSpamSubject);
    m_settings.Save();
    m_canceled = false;
    accept();
}

void fConfig::reject()
{
    m_canceled = true;
    // Reloading discards every change this window made to m_settings, including accounts added,
    // removed or stored while switching rows.
    m_settings.Load();
    // The reload also returns hints marked Shown to their stored state, so they are marked again
    // here.
    keepHintsShown();
    QDialog::reject();
}

// Cancel drops the user's edits, but a hint once shown stays shown.
void fConfig::keepHintsShown()
{
    bool changed = false;
    for (int n = 1; n <= m_settings.AccountCount(); ++n) {
        MailAccount a = m_settings.Account(n);
        // Only hints this window actually showed, and which read Offered after the reload, are
        // marked Shown again. The settings are saved only if any hint changed.
        if (a.HintKind() == StlsHint::Offered && m_hinted.contains(a.Server + QLatin1Char('\n') + a.User)) {
            a.SetHint(StlsHint::Shown);
            m_settings.SetAccount(n, a);
            changed = true;
        }
    }
    if (changed)
        m_settings.Save();
}

void fConfig::done(int result)
{
    for (QListWidget* list : {ui->lstPop3Account, ui->lstSpamSender, ui->lstSpamSubject}) {
        // Blocked so that clearing the account list cannot run showAccount and write the boxes
        // into the settings that were just saved or reloaded.
        QSignalBlocker quiet(list);
        list->clear();
    }
    QDialog::done(result);
}
