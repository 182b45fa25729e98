#pragma once

#include "ftp/engine/FtpRemoteSession.h"
#include "ftp/engine/SftpSession.h"

#include <map>

// An SFTP site behind the FTP window: the window's commands go to the SFTP session, and what
// that reports comes back as the FTP window's notifications (numbers, statuses, log lines,
// progress). The log-on's questions go out as signals of their own and come back through the
// Answer calls.
class SftpSiteSession : public FtpRemoteSession {
    Q_OBJECT
public:
    explicit SftpSiteSession(QObject* parent = nullptr);

    FtpProtocol Protocol() const override { return FtpProtocol::Sftp; }
    // SFTP reads and writes at any offset.
    bool CanResume() const override { return true; }
    const FtpConnectionParams& Params() const override { return m_params; }
    bool IsBusy() const override { return m_sftp.IsBusy() || !m_ids.empty() || m_renaming != 0; }
    SftpSession& Sftp() { return m_sftp; }

    FtpOperationId LogOn(const FtpConnectionParams& params) override;
    void SetPassiveMode(bool passive) override { m_params.PassiveMode = passive; }
    void SetWaitTime(int seconds) override { m_params.WaitTime = seconds; }
    void Disconnect() override;
    void ResetConnection() override { Disconnect(); }
    void EnterClosing() override;
    FtpOperationId AbortCommand() override;
    FtpOperationId SendKeepAlive() override { return endAtOnce({}); }
    FtpOperationId MakeFolder(const QString& name) override { return track(m_sftp.MakeFolder(name)); }
    FtpOperationId RenameItem(const QString& name) override;
    void AnswerNewName(const QString& answer) override;
    FtpOperationId DeleteItems(const QList<int>& selected) override { return track(m_sftp.DeleteItems(selected)); }
    QString LastCommand() const override { return {}; }

    // FtpListingSource
    bool IsConnected() const override { return m_sftp.IsConnected(); }
    bool TreeReady() const override { return m_sftp.TreeReady(); }
    const QString& CurrentFolder() const override { return m_sftp.CurrentFolder(); }
    const QString& StartFolder() const override { return m_sftp.StartFolder(); }
    const cFTPList* Listing(const QString& key) const override { return m_sftp.Listing(key); }
    void DropListing(const QString& key) override { m_sftp.DropListing(key); }
    FtpOperationId ListFolder(const QString& key) override;
    FtpOperationId ChangeFolder(const QString& key) override { return track(m_sftp.ChangeFolder(key)); }

    // FtpTransferHost
    FtpOperationId DownloadBatch(const QString& localFolder, const QStringList& batch, bool resume = false) override;
    FtpOperationId UploadBatch(const QString& localFolder, const QStringList& batch, bool resume = false) override;
    FtpOperationId DownloadTransferList(const QString& targetFolder, const QStringList& lines, bool resume = false) override;
    FtpOperationId UploadLocalPaths(const QStringList& paths, bool resume = false) override;
    void Cancel() override { m_sftp.Cancel(); }

    bool IsPending() const override { return m_sftp.IsPending(); }
    bool AwaitsAnswer() const override { return m_sftp.AwaitsAnswer() || m_renaming != 0; }
    FtpOperationId Running() const override;
    double IdleSeconds() const override { return m_sftp.IdleSeconds(); }
    QString WaitingFor() const override { return QStringLiteral("SFTP"); }
    // A broken connection is found by the session itself.
    bool IsControlAlive() const override { return true; }
    void ConnectionLost() override {}
    void KeepWaiting() override { m_sftp.KeepWaiting(); }
    void GiveUp() override { m_sftp.GiveUp(); }

    // The errors the FTP window acts on by their FTP numbers (Cancelled, NotConnected) carry
    // those; every other keeps its SFTP number.
    static common::Status ForWindow(const common::Status& status);

signals:
    void HostKeyUnknown(const SftpHostKey& key);
    void PassphraseNeeded(const QString& keyFile, int attempt);
    void PasswordNeeded(const QString& user);

private:
    // The window's number for an operation of the SFTP session.
    FtpOperationId track(SftpOperationId id);
    FtpOperationId endAtOnce(const common::Status& status);
    void ended(SftpOperationId id, const common::Status& status);
    void progress(const SftpProgress& progress);
    void stage(SftpStage stage, const QString& detail);

    SftpSession m_sftp;
    FtpConnectionParams m_params;
    std::map<SftpOperationId, FtpOperationId> m_ids;
    FtpOperationId m_lastId = 0;
    FtpOperationId m_renaming = 0;
    QString m_oldName;
    QString m_fileShown;
    bool m_closing = false;
};
