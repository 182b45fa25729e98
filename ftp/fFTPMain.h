#pragma once

#include "ftp/FtpShellLink.h"
#include "ftp/engine/FtpTypes.h"
#include "ftp/mFTPTexts.h"

#include "common/Result.h"

#include <QMainWindow>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>

namespace Ui {
class fFTPMain;
}
class FtpRemoteTree;
class FtpReplyWait;
class FtpRemoteSession;
class FtpTransferRunner;
class QLabel;
class QTreeWidgetItem;
namespace platform {
struct PeerCertificate;
}

// The FTP window: one connection at a time, its file list, folder tree, log and status line.
// The protocol engine (an FTP or an SFTP session) does the work: the window starts its
// operations, goes on when each one ended, and shows what the engine reports. It never waits
// for the server.
class fFTPMain : public QMainWindow, public FtpShellLink::Window {
    Q_OBJECT
public:
    // The one FTP window, made when needed.
    static fFTPMain* Open(QWidget* parent);
    static fFTPMain* Instance();
    static void UnloadAll();

    explicit fFTPMain(QWidget* parent = nullptr);
    ~fFTPMain() override;

    // Asks for the connection in a dialog and starts it; false when the dialog was cancelled.
    // ConnectFinished tells how the log-on ended.
    bool FTP_Connect(bool bQuick);
    void ConnectAndLogOn();
    bool Disconnect();
    bool AbortCommand();
    bool MakeFolder();
    bool RenameItem();
    bool DeleteItems();
    bool RefreshFolder();
    bool GoUp();
    bool IsBusyNow() const override;
    void UpdateCommands(bool forceConnected);
    // Double click or Enter on a list item: a folder opens, a file is downloaded and opened.
    void OpenItem(QTreeWidgetItem* item);

    FtpRemoteSession& Session() { return *m_session; }
    FtpRemoteTree& RemoteTree() { return *m_remoteTree; }
    FtpShellLink& ShellLink() { return *m_shellLink; }
    double SplitPercent() const { return m_split; }
    void SetSplitPercent(double percent);
    void SetTreeVisible(bool visible);
    QString StatusText(int panel) const;
    QString LogText() const;
    void ShowStatus(const QString& text, int panel);
    void AppendLog(FtpLogColour colour, const QString& text);

    // FtpShellLink::Window
    const cFTPList* ShownListing() const override;
    bool CanResume() const override;
    void UploadLocalPaths(const QStringList& paths, bool resume = false) override;
    void DownloadTransferList(const QString& targetFolder, const QStringList& lines, bool resume = false) override;

signals:
    // The log-on FTP_Connect started has ended: connected, tree built and folder listed, or not.
    void ConnectFinished(bool connected);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setUpControls();
    void setUpMenu();
    void setUpSession(FtpProtocol protocol);
    void connectSession();
    void layoutControls();
    void resetConnection();
    void setViewStyle(int style);
    bool listKey(QKeyEvent* event);
    bool listMouse(QEvent* event);
    bool splitterMouse(QEvent* event);
    void treeClicked(QTreeWidgetItem* node);
    void treeCollapsed(QTreeWidgetItem* node);
    void showSelectionCount(const QString& gap);
    void runMenuCommand(const std::function<void()>& command);
    void connected();
    void logOnFailed(const common::Status& status);
    void askNewName(const QString& oldName);
    void askCertificate(const platform::PeerCertificate& certificate);
    void logEntry(const FtpLogEntry& entry);
    // The one place where an operation's error becomes something the user sees.
    void showError(const common::Status& status);
    void showFailureStatus(const QString& text);
    // A transfer with the progress window open, and what follows once it ended.
    void runTransfer(const QString& caption, FtpOperationId id, std::function<void(const common::Status&)> then = {});

    std::unique_ptr<Ui::fFTPMain> ui;
    std::unique_ptr<FtpRemoteSession> m_session;
    FtpReplyWait* m_replyWait = nullptr;
    FtpRemoteTree* m_remoteTree = nullptr;
    FtpShellLink* m_shellLink = nullptr;
    FtpTransferRunner* m_transfers = nullptr;
    QLabel* m_statusPanels[2] = {nullptr, nullptr};
    QTimer m_tmrNOOP;
    QAction* m_treeButton = nullptr;
    QAction* m_goUpButton = nullptr;
    QAction* m_toolbarActions[3] = {nullptr, nullptr, nullptr};
    double m_split = 50;
    QString m_host;
    // The site allowed plain FTP and the server offered no TLS.
    bool m_unencrypted = false;
    QString m_itemUnderMouse;
    // The socket's words on the last connection's failure, for the status line.
    QString m_socketError;
    bool m_treePressHitNode = false;
    bool m_dragArmed = false;
    QPoint m_pressPoint;
    bool m_unloading = false;
};
