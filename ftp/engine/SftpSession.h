#pragma once

#include "ftp/engine/cFTPList.h"
#include "ftp/engine/SftpConnectionParams.h"
#include "ftp/engine/SftpLocalFiles.h"
#include "ftp/engine/SftpOperationHost.h"
#include "ftp/engine/SftpReader.h"
#include "ftp/engine/SftpTypes.h"
#include "ftp/engine/SshTransport.h"

#include "common/Result.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <deque>
#include <map>
#include <memory>
#include <vector>

class SftpChannel;
class SftpOperation;
class SshLogOn;

// One SFTP connection, beside the FTP session and offering the window the same commands: each
// starts an operation and returns its number at once; the end is reported as OperationEnded
// with a status. Operations given while one runs wait their turn. The SSH layer is libssh in its
// non-blocking mode, driven by the socket's notifiers; the SFTP packets are ours. The questions
// the log-on needs answered (an unknown host key, a passphrase, a password) go out as signals
// and come back through the Answer calls. Nothing here waits.
class SftpSession : public QObject, private SftpOperationHost {
    Q_OBJECT
public:
    explicit SftpSession(QObject* parent = nullptr);
    ~SftpSession() override;

    // Connects, checks the host key, logs on, opens SFTP and changes to the remote folder.
    SftpOperationId LogOn(const SftpConnectionParams& params);
    void AnswerHostKey(bool accept);
    void AnswerPassphrase(bool given, const QString& passphrase);
    void AnswerPassword(bool given, const QString& password);
    void Disconnect();
    // Ends the operation in flight at once, "Cancelled", whatever the server does.
    void Cancel();

    bool IsConnected() const;
    bool IsBusy() const { return m_logOnId != 0 || !m_operations.empty(); }
    const QString& CurrentFolder() const override { return m_currentFolder; }
    const QString& StartFolder() const { return m_startFolder; }
    bool TreeReady() const { return !m_startFolder.isEmpty(); }
    const cFTPList* Listing(const QString& key) const;
    void DropListing(const QString& key) { m_listings.erase(key); }
    const SftpConnectionParams& Params() const override { return m_params; }

    // Fetches a folder's listing into the cache unless it is held already.
    SftpOperationId ListFolder(const QString& key);
    SftpOperationId ChangeFolder(const QString& key);
    SftpOperationId MakeFolder(const QString& name);
    SftpOperationId RenameItem(const QString& oldName, const QString& newName);
    // Deletes these entries of the current folder's listing, folders with all they hold.
    SftpOperationId DeleteItems(const QList<int>& selected);
    // Batches as the FTP window makes them: "path?size" relative to the local folder and the
    // current remote folder. With resume, a file goes on from where the other side's copy ends.
    SftpOperationId DownloadBatch(const QString& localFolder, const QStringList& batch, bool resume = false);
    SftpOperationId UploadBatch(const QString& localFolder, const QStringList& batch, bool resume = false);
    SftpOperationId DownloadTransferList(const QString& targetFolder, const QStringList& lines, bool resume = false);
    SftpOperationId UploadLocalPaths(const QStringList& paths, bool resume = false);

    // For the window's wait: whether the server is waited for, for how long nothing came, the
    // wait renewed or given up on (as Cancel, with GivenUp).
    bool IsPending() const;
    bool AwaitsAnswer() const { return m_asking; }
    double IdleSeconds() const { return m_transport.IdleMs() / 1000.0; }
    void KeepWaiting() { m_transport.Touch(); }
    void GiveUp();

signals:
    void OperationEnded(SftpOperationId id, const common::Status& status);
    void StageReached(SftpStage stage, const QString& detail);
    void HostKeyUnknown(const SftpHostKey& key);
    void PassphraseNeeded(const QString& keyFile, int attempt);
    void PasswordNeeded(const QString& user);
    void ProgressChanged(const SftpProgress& progress);
    // The connection ended without being asked to.
    void ConnectionLost(const common::Error& why);

private:
    struct Entry {
        std::unique_ptr<SftpOperation> operation;
        SftpOperationId id = 0;
        bool started = false;
    };

    // SftpOperationHost
    SftpChannel& Channel() override { return *m_channel; }
    void ForgetRequests(const SftpOperation& operation) override;
    SftpLocalFiles& LocalFiles() override { return m_localFiles; }
    void StoreListing(const QString& key, std::unique_ptr<cFTPList> list) override { m_listings[key] = std::move(list); }
    quint32 ReadLength() const override { return m_readLength; }
    quint32 WriteLength() const override { return m_writeLength; }
    void SetCurrentFolder(const QString& folder) override { m_currentFolder = folder; }
    quint64 NewTicket() override { return ++m_lastTicket; }
    void Finish(SftpOperation& operation, const common::Status& status) override;
    void BeginFile(const SftpProgress& start) override;
    void ReportProgress(qint64 fileDone, qint64 fileSize) override;

    SftpOperationHost& host() { return *this; }
    SftpOperationId start(std::unique_ptr<SftpOperation> operation);
    SftpOperationId endAtOnce(const common::Status& status);
    void startNext();
    void ended(SftpOperationId id, const common::Status& status);
    void stopRunning(const common::Error& why);
    void loggedOnSsh();
    void versionArrived(quint8 type, SftpReader& body);
    void askLimits();
    void changeToStartFolder();
    void logOnEnded(const common::Status& status);
    void channelBroken(const QString& reason);
    void closeConnection();
    void asking(bool asking);

    SftpConnectionParams m_params;
    SshTransport m_transport;
    std::unique_ptr<SshLogOn> m_logOn;
    std::unique_ptr<SftpChannel> m_channel;
    SftpLocalFiles m_localFiles;
    std::map<QString, std::unique_ptr<cFTPList>> m_listings;
    std::deque<Entry> m_operations;     // the front one runs
    std::vector<std::unique_ptr<SftpOperation>> m_ended;
    SftpOperationId m_lastId = 0;
    SftpOperationId m_logOnId = 0;
    quint64 m_lastTicket = 0;
    quint32 m_readLength = 32768;
    quint32 m_writeLength = 32768;
    bool m_asking = false;
    bool m_hasLimits = false;
    QString m_currentFolder;
    QString m_startFolder;
    SftpProgress m_progress;
    QElapsedTimer m_sinceProgress;
};
