#pragma once

#include <QDialog>
#include <QSet>
#include <QString>

#include <memory>

class QLineEdit;
class QListWidget;
class cMailSettings;

namespace Ui {
class fConfig;
}

// "POP3 Mail Configuration": the accounts, the check options and the spam keywords. OK saves
// the settings; Cancel reads them back from the registry, dropping every change made here.
class fConfig : public QDialog {
    Q_OBJECT
public:
    enum Tab { AccountsTab = 0, OptionsTab = 1, SpamTab = 2 };

    fConfig(cMailSettings& settings, Tab tab = AccountsTab, QWidget* parent = nullptr);
    ~fConfig() override;

    bool Canceled() const { return m_canceled; }

    void reject() override;
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void fillAccounts(int select);
    void showAccount();
    void storeShownAccount();
    void updateEnabled();
    void onSecurityChosen(int index);
    void showStlsHint(int account);
    void keepHintsShown();
    void onNewAccount();
    void onDeleteAccount();
    void browse(const QString& title, const QString& filter, const QString& extension, QLineEdit* box);
    void askKeyword(QListWidget* list, bool subject, bool rename);
    void onHelp();
    void onOk();

    std::unique_ptr<Ui::fConfig> ui;
    cMailSettings& m_settings;
    int m_shownAccount = 0; // 1-based number of the account in the boxes, 0 for none
    int m_shownSecurity = 0;
    // Accounts (server and user) whose STLS hint this window showed; it is not shown again.
    QSet<QString> m_hinted;
    bool m_canceled = false;
};
