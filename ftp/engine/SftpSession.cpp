/*
 * Holds one SFTP connection and a queue of operations on it. LogOn drives SshLogOn on the
 * transport. Once it succeeds, a channel takes over, INIT and VERSION are exchanged, and limits
 * are asked for when the server offers them. Then a change-folder operation under the log-on's id
 * settles the start folder and ends the log-on. After that only the front of m_operations runs;
 * its end comes through Finish, and the next starts from the event loop. Ended operations wait in
 * m_ended until the event loop clears it, so none is deleted while its own code is running.
 */
#include "ftp/engine/SftpSession.h"

#include "ftp/engine/SftpBatchOperation.h"
#include "ftp/engine/SftpChangeFolderOperation.h"
#include "ftp/engine/SftpChannel.h"
#include "ftp/engine/SftpDeleteTreeOperation.h"
#include "ftp/engine/SftpDownloadTreeOperation.h"
#include "ftp/engine/SftpListOperation.h"
#include "ftp/engine/SftpProtocol.h"
#include "ftp/engine/SftpRequestOperation.h"
#include "ftp/engine/SftpUploadTreeOperation.h"
#include "ftp/engine/SshLogOn.h"
#include "ftp/engine/cFTPList.h"

#include <QTimer>

namespace {
// Reads and writes above OpenSSH's 32 KiB need the server's word (its limits); this much is
// enough to keep a fast link busy with the requests in flight.
constexpr quint64 kLargestTransfer = 255 * 1024;
// Progress is told at most this often, except when a file reaches its size.
constexpr qint64 kProgressEveryMs = 100;
} // namespace

SftpSession::SftpSession(QObject* parent) : QObject(parent)
{
    m_sinceProgress.start();
    // Transport activity drives the channel once there is one, and the log-on before that.
    connect(&m_transport, &SshTransport::Activity, this, [this] {
        if (m_channel)
            m_channel->Pump();
        else if (m_logOn)
            m_logOn->Step();
    });
}

SftpSession::~SftpSession()
{
    closeConnection();
}

const cFTPList* SftpSession::Listing(const QString& key) const
{
    const auto it = m_listings.find(key);
    // Null for a folder not listed. The pointer holds until the cache drops it, at the latest when
    // the connection closes.
    return it == m_listings.end() ? nullptr : it->second.get();
}

bool SftpSession::IsConnected() const
{
    return m_channel && !m_channel->IsBroken();
}

bool SftpSession::IsPending() const
{
    // While the user is being asked something, a busy session does not count as pending.
    return !m_asking && IsBusy();
}

SftpOperationId SftpSession::LogOn(const SftpConnectionParams& params)
{
    // A new log-on closes any connection and operations before it. m_logOnId stays set until the
    // log-on ends, and while it is set every other operation is held back.
    closeConnection();
    m_params = params;
    m_logOnId = ++m_lastId;
    m_logOn = std::make_unique<SshLogOn>(m_transport, m_params);
    connect(m_logOn.get(), &SshLogOn::StageReached, this, &SftpSession::StageReached);
    connect(m_logOn.get(), &SshLogOn::HostKeyUnknown, this, [this](const SftpHostKey& key) {
        asking(true);
        emit HostKeyUnknown(key);
    });
    connect(&m_logOn->Authentication(), &SshAuthentication::PassphraseNeeded, this,
            [this](const QString& file, int attempt) {
                asking(true);
                emit PassphraseNeeded(file, attempt);
            });
    connect(&m_logOn->Authentication(), &SshAuthentication::PasswordNeeded, this, [this](const QString& user) {
        asking(true);
        emit PasswordNeeded(user);
    });
    connect(m_logOn.get(), &SshLogOn::Succeeded, this, &SftpSession::loggedOnSsh);
    connect(m_logOn.get(), &SshLogOn::Failed, this, [this](const common::Error& error) { logOnEnded(error); });
    const SftpOperationId id = m_logOnId;
    // Told from the event loop, as every end is: the caller has its number first.
    QTimer::singleShot(0, this, [this, id] {
        // The id check drops the start when another log-on or a close came first.
        if (m_logOnId == id && m_logOn)
            m_logOn->Start();
    });
    return id;
}

void SftpSession::asking(bool asking)
{
    m_asking = asking;
    m_transport.Touch();
}

void SftpSession::AnswerHostKey(bool accept)
{
    asking(false);
    if (m_logOn)
        m_logOn->AnswerHostKey(accept);
}

void SftpSession::AnswerPassphrase(bool given, const QString& passphrase)
{
    asking(false);
    if (m_logOn)
        m_logOn->Authentication().AnswerPassphrase(given, passphrase);
}

void SftpSession::AnswerPassword(bool given, const QString& password)
{
    asking(false);
    if (m_logOn)
        m_logOn->Authentication().AnswerPassword(given, password);
}

void SftpSession::loggedOnSsh()
{
    m_channel = std::make_unique<SftpChannel>(m_transport, m_logOn->TakeChannel());
    connect(m_channel.get(), &SftpChannel::Broken, this, &SftpSession::channelBroken);
    // From here on, Activity pumps the channel instead of stepping the log-on.
    m_channel->SendInit([this](quint8 type, SftpReader& body) { versionArrived(type, body); });
}

// VERSION names the extensions the server has; OpenSSH's limits tell how large a READ or
// WRITE it takes.
void SftpSession::versionArrived(quint8 type, SftpReader& body)
{
    Q_UNUSED(type)
    body.u32();
    while (body.ok() && body.remaining() > 0) {
        const QByteArrayView name = body.string();
        body.string();
        if (name == "limits@openssh.com")
            m_hasLimits = true;
    }
    if (m_hasLimits)
        return askLimits();
    changeToStartFolder();
}

void SftpSession::askLimits()
{
    SftpWriter ask = m_channel->Request(SftpProtocol::Extended);
    ask.string("limits@openssh.com");
    m_channel->Send(ask, this, [this](quint8 type, SftpReader& body) {
        // The reply's second and third numbers are the largest READ and WRITE, each capped at 255
        // KiB, so a read limit of 262144 becomes 261120. Zero, a broken reply or another answer
        // keeps 32 KiB, and the log-on goes on either way.
        if (type == SftpProtocol::ExtendedReply) {
            body.u64();
            const quint64 read = body.u64();
            const quint64 write = body.u64();
            if (body.ok() && read > 0)
                m_readLength = quint32(std::min(read, kLargestTransfer));
            if (body.ok() && write > 0)
                m_writeLength = quint32(std::min(write, kLargestTransfer));
        }
        changeToStartFolder();
    });
}

void SftpSession::changeToStartFolder()
{
    Entry entry;
    // The entry is put at the front and started at once, since startNext holds everything back
    // during a log-on. Its log-on id makes Finish hand its end to logOnEnded.
    entry.operation = std::make_unique<SftpChangeFolderOperation>(host(), m_params.RemoteFolder);
    entry.id = m_logOnId;
    entry.started = true;
    m_operations.push_front(std::move(entry));
    m_operations.front().operation->Start();
}

void SftpSession::logOnEnded(const common::Status& status)
{
    const SftpOperationId id = m_logOnId;
    // The id is cleared first, so the startNext below can run operations queued during the log-on.
    m_logOnId = 0;
    if (status) {
        m_startFolder = m_currentFolder;
        emit StageReached(SftpStage::Ready, m_startFolder);
    } else {
        closeConnection();
    }
    ended(id, status);
    startNext();
}

SftpOperationId SftpSession::start(std::unique_ptr<SftpOperation> operation)
{
    // Outside a log-on, an operation is refused unless TreeReady(); one queued during a log-on
    // waits for it to end.
    if (!TreeReady() && m_logOnId == 0)
        return endAtOnce(common::Error{SftpError::NotConnected, QString()});
    Entry entry;
    entry.operation = std::move(operation);
    entry.id = ++m_lastId;
    const SftpOperationId id = entry.id;
    m_operations.push_back(std::move(entry));
    // Started from the event loop, so an end at once still comes after this call returned.
    QTimer::singleShot(0, this, &SftpSession::startNext);
    return id;
}

SftpOperationId SftpSession::endAtOnce(const common::Status& status)
{
    // The id comes from the same counter, so it is the caller's own, and its end still comes from
    // the event loop.
    const SftpOperationId id = ++m_lastId;
    ended(id, status);
    return id;
}

void SftpSession::startNext()
{
    // Only the front operation runs, and nothing starts during a log-on or without a live channel.
    if (m_logOnId != 0 || m_operations.empty() || !IsConnected())
        return;
    Entry& front = m_operations.front();
    if (front.started)
        return;
    front.started = true;
    m_transport.Touch();
    front.operation->Start();
}

void SftpSession::Finish(SftpOperation& operation, const common::Status& status)
{
    // An operation no longer queued, such as one already stopped, is ignored here.
    for (auto it = m_operations.begin(); it != m_operations.end(); ++it) {
        if (it->operation.get() != &operation)
            continue;
        const SftpOperationId id = it->id;
        // Its finish() is still on the stack, so it is deleted from the event loop.
        m_ended.push_back(std::move(it->operation));
        m_operations.erase(it);
        QTimer::singleShot(0, this, [this] { m_ended.clear(); });
        if (id == m_logOnId)
            return logOnEnded(status);
        ended(id, status);
        QTimer::singleShot(0, this, &SftpSession::startNext);
        return;
    }
}

void SftpSession::ended(SftpOperationId id, const common::Status& status)
{
    // The emit is queued, so an end never arrives inside the call that caused it.
    QTimer::singleShot(0, this, [this, id, status] { emit OperationEnded(id, status); });
}

void SftpSession::ForgetRequests(const SftpOperation& operation)
{
    if (m_channel)
        m_channel->Forget(&operation);
}

SftpOperationId SftpSession::ListFolder(const QString& key)
{
    // "/a/b" becomes "/a/b/". A folder already listed ends well at once, with no request.
    const QString folder = key.endsWith(QLatin1Char('/')) ? key : key + QLatin1Char('/');
    if (Listing(folder))
        return endAtOnce({});
    return start(std::make_unique<SftpListOperation>(host(), folder));
}

SftpOperationId SftpSession::ChangeFolder(const QString& key)
{
    return start(std::make_unique<SftpChangeFolderOperation>(host(), key));
}

SftpOperationId SftpSession::MakeFolder(const QString& name)
{
    const QByteArray path = SftpOperation::Join(m_currentFolder.toUtf8(), name.toUtf8());
    // MKDIR is sent with an empty attribute set (flags 0).
    return start(std::make_unique<SftpRequestOperation>(host(), SftpProtocol::Mkdir,
                                                        [path](SftpWriter& packet) { packet.string(path).u32(0); }));
}

SftpOperationId SftpSession::RenameItem(const QString& oldName, const QString& newName)
{
    const QByteArray folder = m_currentFolder.toUtf8();
    const QByteArray from = SftpOperation::Join(folder, oldName.toUtf8());
    const QByteArray to = SftpOperation::Join(folder, newName.toUtf8());
    return start(std::make_unique<SftpRequestOperation>(
        host(), SftpProtocol::Rename, [from, to](SftpWriter& packet) { packet.string(from).string(to); }));
}

SftpOperationId SftpSession::DeleteItems(const QList<int>& selected)
{
    // Indexes refer to the current folder's cached listing, and any outside it are skipped. With
    // no listing, the folder's name is the failure's text.
    const cFTPList* list = Listing(m_currentFolder);
    if (!list)
        return endAtOnce(common::Error{SftpError::Failed, m_currentFolder});
    QList<SftpDeleteTreeOperation::Target> targets;
    for (int index : selected) {
        if (index < 0 || index >= list->FileNumb())
            continue;
        const QByteArray name = list->FileName(index).toUtf8();
        // A link is removed itself, whatever it leads to.
        targets.append({SftpOperation::Join(m_currentFolder.toUtf8(), name), list->IsFolder(index) && !list->IsLink(index)});
    }
    return start(std::make_unique<SftpDeleteTreeOperation>(host(), targets));
}

SftpOperationId SftpSession::DownloadBatch(const QString& localFolder, const QStringList& batch, bool resume)
{
    return start(std::make_unique<SftpBatchOperation>(host(), nullptr, SftpDirection::Down, localFolder,
                                                      m_currentFolder, batch, resume));
}

SftpOperationId SftpSession::UploadBatch(const QString& localFolder, const QStringList& batch, bool resume)
{
    return start(std::make_unique<SftpBatchOperation>(host(), nullptr, SftpDirection::Up, localFolder,
                                                      m_currentFolder, batch, resume));
}

SftpOperationId SftpSession::DownloadTransferList(const QString& targetFolder, const QStringList& lines, bool resume)
{
    return start(std::make_unique<SftpDownloadTreeOperation>(host(), targetFolder, lines, resume));
}

SftpOperationId SftpSession::UploadLocalPaths(const QStringList& paths, bool resume)
{
    return start(std::make_unique<SftpUploadTreeOperation>(host(), paths, resume));
}

void SftpSession::Cancel()
{
    stopRunning(common::Error{SftpError::Cancelled, QString()});
}

void SftpSession::GiveUp()
{
    stopRunning(common::Error{SftpError::GivenUp, QString()});
}

// A log-on cannot be left half done: it ends with the connection. An operation stops where it
// is; the connection stays for the next.
void SftpSession::stopRunning(const common::Error& why)
{
    asking(false);
    // During a log-on the whole queue goes, the change-folder entry with it, and the failed log-on
    // closes the connection.
    if (m_logOnId != 0) {
        m_operations.clear();
        return logOnEnded(why);
    }
    // An operation still waiting in the queue is left alone; only the one running is stopped.
    if (m_operations.empty() || !m_operations.front().started)
        return;
    Entry entry = std::move(m_operations.front());
    m_operations.pop_front();
    // The entry leaves the queue before Stop, so a Finish reached from Stop finds nothing. Its
    // requests are forgotten afterwards, so answers to what Stop sent are dropped too.
    entry.operation->Stop();
    ForgetRequests(*entry.operation);
    m_ended.push_back(std::move(entry.operation));
    QTimer::singleShot(0, this, [this] { m_ended.clear(); });
    ended(entry.id, why);
    QTimer::singleShot(0, this, &SftpSession::startNext);
}

void SftpSession::Disconnect()
{
    const common::Error why{SftpError::NotConnected, QString()};
    if (m_logOnId != 0)
        stopRunning(why);
    // Stop runs while the channel still exists. Each operation, started or not, ends with
    // NotConnected.
    for (Entry& entry : m_operations) {
        if (entry.started)
            entry.operation->Stop();
        ended(entry.id, why);
        m_ended.push_back(std::move(entry.operation));
    }
    m_operations.clear();
    QTimer::singleShot(0, this, [this] { m_ended.clear(); });
    closeConnection();
}

void SftpSession::channelBroken(const QString& reason)
{
    const common::Error why{SftpError::ConnectionLost, reason};
    // Operations are not stopped here; each just ends with ConnectionLost and the reason.
    if (m_logOnId != 0) {
        m_operations.clear();
        logOnEnded(why);
    }
    for (Entry& entry : m_operations) {
        ended(entry.id, why);
        m_ended.push_back(std::move(entry.operation));
    }
    m_operations.clear();
    QTimer::singleShot(0, this, [this] { m_ended.clear(); });
    closeConnection();
    // ConnectionLost is told last, once the session has closed.
    emit ConnectionLost(why);
}

void SftpSession::closeConnection()
{
    // An operation may be on the stack that led here: they go from the event loop.
    for (Entry& entry : m_operations)
        m_ended.push_back(std::move(entry.operation));
    m_operations.clear();
    QTimer::singleShot(0, this, [this] { m_ended.clear(); });
    m_channel.reset();
    if (m_logOn) {
        // Signals both ways are cut first, and the object is deleted from the event loop.
        m_logOn->disconnect(this);
        m_transport.disconnect(m_logOn.get());
        m_logOn.release()->deleteLater();
    }
    m_transport.Close();
    m_listings.clear();
    m_currentFolder.clear();
    m_startFolder.clear();
    // The limits fall back to 32 KiB until the next server says otherwise.
    m_hasLimits = false;
    m_readLength = m_writeLength = 32768;
}

void SftpSession::BeginFile(const SftpProgress& start)
{
    m_progress = start;
    // The per-file counts and the timer start over, and a file's beginning is told every time.
    m_progress.fileDone = 0;
    m_progress.fileSize = 0;
    m_sinceProgress.restart();
    emit ProgressChanged(m_progress);
}

void SftpSession::ReportProgress(qint64 fileDone, qint64 fileSize)
{
    m_progress.fileDone = fileDone;
    m_progress.fileSize = fileSize;
    // An unknown size of 0 never counts as whole. With 400 of 1000 bytes done 50 ms after the last
    // report, the numbers are kept but not told; 1000 of 1000 is told at once.
    const bool whole = fileSize > 0 && fileDone >= fileSize;
    if (!whole && m_sinceProgress.elapsed() < kProgressEveryMs)
        return;
    m_sinceProgress.restart();
    emit ProgressChanged(m_progress);
}
