#pragma once

#include "app/AboutLinks.h"

#include <QHash>
#include <QMainWindow>
#include <QStringList>
#include <QTimer>

#include <memory>

class BrivoFolderBrowser;
class cBrivoPack;
class cBrivoFTP;
class cBrivoMailEx;
class QAction;
class QComboBox;
class QLineEdit;
class QMenu;

namespace Ui {
class fMain;
}

// The program's main window: two folder browser panels side by side, one of them active, with the
// menus, toolbars and console line whose commands work on the active panel and take the other
// panel's folder as their target. Closing it runs the shutdown sequence.
class fMain : public QMainWindow {
    Q_OBJECT

public:
    explicit fMain(QWidget* parent = nullptr);
    ~fMain() override;

    // The panels: 0 left, 1 right.
    BrivoFolderBrowser* GetBrivoBR(int index) const;
    int ActivePanel() const { return m_active; }
    // The split between the panels in whole percent, 5 to 95.
    int SplitFactor() const { return m_splitFactor; }
    // A command by its menu item's name ("mnuFileOperation(3)", "mnuViewGo(7)"…); nullptr when none.
    QAction* Command(const QString& name) const { return m_actions.value(name); }
    QMenu* UserMenu() const;

    // What a start of the program was given: each address goes where the active panel's address
    // box would send it (a folder to the panel, an archive to the archiver, ftp:// to the FTP
    // window, a page to the panel); sftp:// goes to the FTP window too. Then the window comes to
    // the front.
    void OpenAddresses(const QStringList& addresses);

    // Commands of the active panel.
    void FileCommand(int index);
    // Pack (0) the selection of the active panel, or unpack (1) the one archive selected.
    void PackCommand(int index);
    void SwapPanels();
    void GoToNextPanel();
    void SetViewStyle(int style);
    void RefreshFileCommands(int count, const QString& name);
    void RefreshViewChecks();
    // Reads the network status and enables the mail and FTP commands while the computer is online.
    void RefreshInternetCommands();
    void BuildUserMenu();
    // The configuration dialog, modal, on one of its tabs; the panels take what it changed.
    void ShowConfig(int tab);
    // Hands the active panel's selected files to the mail program as attachments of a new message.
    void SendSelectedFiles();
    void RunConsoleLine(const QString& text);
    // Puts the window's panels, state and bounds into the settings record and writes it to the
    // user's hive (the machine's holds the administrator's defaults, never a user's window).
    void SaveSettings();

    QTimer tmrCheckMail;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct CommandRow;
    static const QList<CommandRow>& commandTable();

    void Form_Load();
    void shutdown();
    void setupCommands();
    void keepGreyedKey(QAction* action, const CommandRow& row);
    void setupInternetButtons();
    void enableCommand(const QString& name, bool on);
    void dialUp();
    void connectNetworkDrive();
    void disconnectNetworkDrive();
    void connectPanel(int index);
    // The panel (0, 1) a widget belongs to; -1 for none.
    int panelOf(const QWidget* widget) const;
    void onFocusChanged();
    void refreshEditMenu();
    void panelFocused(int index);
    void onPanelProperty(const QString& title, bool back, bool forward, bool up);
    void onOpenArchive(int index, const QString& url);
    void onOpenFTP(const QString& url);
    void applyFontAndColours();
    void onSplitterMoved();
    void setupSplitterTip();
    void applySplit();
    void sendKey(int key, Qt::KeyboardModifiers modifiers);
    void openConsole();
    void findFiles();
    void showReadMe();
    void reportBug();
    void showPlugIns();
    AboutLinks aboutLinks();
    void userMenuAsked(bool fromButton);
    void checkMail(bool view);
    void openFtp();
    void mailTick();
    void refreshMailTimer();
    // The mail object, made the first time it is needed.
    cBrivoMailEx& mail();
    cBrivoPack& pack();
    // Where an archive opened from a panel unpacks to: the other panel's folder, else fallback.
    QString unpackFolder(int panel, const QString& fallback) const;
    bool packBusy() const;
    void recordWindow();
    // The folder to remember for a panel (0 left, 1 right), empty when it shows no real folder.
    QString panelFolderToSave(int index) const;

    std::unique_ptr<Ui::fMain> ui;
    QHash<QString, QAction*> m_actions;
    QComboBox* m_console = nullptr;
    QLineEdit* m_tip = nullptr;   // txtTip: the split while the splitter is dragged
    std::unique_ptr<cBrivoPack> m_pack;
    std::unique_ptr<cBrivoFTP> m_ftp;
    std::unique_ptr<cBrivoMailEx> m_mail;
    bool m_userMenuEmpty = true;
    int m_active = 0;
    int m_splitFactor = 50;
    int m_mailMinutes = 0;
    bool m_loaded = false;
    bool m_loading = false;
    bool m_closeAsked = false;
    bool m_shutDown = false;
};
