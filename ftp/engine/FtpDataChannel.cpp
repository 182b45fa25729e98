#include "ftp/engine/FtpDataChannel.h"

#include "ftp/engine/mFTPMain.h"

#include <QFileInfo>

#include <utility>

using platform::WinsockControl;

FtpDataChannel::FtpDataChannel(QObject* parent)
    : QObject(parent)
    , m_writerThread(new QThread)
    , m_writer(new FtpDownloadWriter)
{
    m_writer->moveToThread(m_writerThread);
    connect(m_writerThread, &QThread::finished, m_writer, &QObject::deleteLater);
    connect(m_writerThread, &QThread::finished, m_writerThread, &QObject::deleteLater);
    connect(m_writer, &FtpDownloadWriter::Failed, this, &FtpDataChannel::writerFailed);
    connect(m_writer, &FtpDownloadWriter::Opened, this, &FtpDataChannel::DownloadOpened);
    connect(m_writer, &FtpDownloadWriter::Finished, this,
            [this](quint64 ticket, bool placed, const QString& name, const QString& reason) {
                if (!reason.isEmpty())
                    log(FtpLogKind::WriteFailed, name, reason);
                emit DownloadFinished(ticket, placed);
            });
    connect(m_writer, &FtpDownloadWriter::Settled, this, [this](quint64 token) {
        if (auto node = m_afterLocalWork.extract(token))
            node.mapped()();
    });
    m_writerThread->setObjectName(QStringLiteral("FTP download writer"));
    m_writerThread->start();
    connect(&m_winsock2, &WinsockControl::OnDataArrival, this, &FtpDataChannel::dataArrival);
    connect(&m_winsock2, &WinsockControl::OnSendProgress, this, [this](qint64 sent, qint64) { sendProgress(sent); });
    connect(&m_winsock2, &WinsockControl::OnSendComplete, this, &FtpDataChannel::sendComplete);
    connect(&m_winsock2, &WinsockControl::OnClose, this, &FtpDataChannel::CloseWinsock2);
    connect(&m_winsock2, &WinsockControl::OnConnect, this, &FtpDataChannel::dataConnected);
    connect(&m_winsock2, &WinsockControl::OnConnectionRequest, this, &FtpDataChannel::accepted);
    connect(&m_winsock2, &WinsockControl::OnEncrypted, this, [this] {
        // The server's "150" of an upload may have come before the handshake ended.
        if (m_sendWhenConnected)
            sendNextChunk();
    });
    connect(&m_winsock2, &WinsockControl::OnError, this, [this](int number, const QString& description) {
        emit Logged({FtpLogKind::SocketError, FtpDirection::Down, number, description, {}, 0, 0});
        emit Failed();
    });
}

// Servers take the data connection, and start its TLS, only once they have the command: the
// command goes out as soon as the connection is there, and the handshake runs meanwhile.
void FtpDataChannel::dataConnected()
{
    if (m_protected && m_winsock2.Tls() == WinsockControl::TlsState::Plain)
        m_winsock2.StartTls(m_tls);
    log(FtpLogKind::Connected, m_winsock2.RemoteHostIP(), {}, m_winsock2.RemotePort());
    emit Connected();
}

void FtpDataChannel::accepted(qintptr id)
{
    m_winsock2.Close();
    m_winsock2.SetLocalPort(0);
    m_winsock2.Accept(id);
    // The connection the server opened to us is secured in the client's role all the same.
    if (m_protected)
        m_winsock2.StartTls(m_tls);
    // The server's "150" may have come before its connection did.
    if (m_sendWhenConnected && canSend())
        sendNextChunk();
}

bool FtpDataChannel::canSend() const
{
    return m_winsock2.State() == WinsockControl::sckConnected && (!m_protected || m_winsock2.IsEncrypted());
}

void FtpDataChannel::CloseWinsock2()
{
    const int state = m_winsock2.State();
    // What already arrived still belongs to the listing or the file.
    if (m_winsock2.BytesReceived() > 0)
        takeBytes(m_winsock2.GetData());
    m_winsock2.Close();
    if (state == WinsockControl::sckConnected || state == WinsockControl::sckClosing)
        emit Closed();
}

void FtpDataChannel::log(FtpLogKind kind, const QString& text, const QString& detail, qint64 number)
{
    emit Logged({kind, FtpDirection::Down, 0, text, detail, number});
}

quint16 FtpDataChannel::Listen(const QString& localIp)
{
    // Each transfer gets a fresh listening port; a connection left from an earlier one is dropped.
    if (m_winsock2.State() != WinsockControl::sckListening) {
        m_winsock2.Close();
        m_winsock2.Bind(0, localIp);
        m_winsock2.Listen();
    }
    return m_winsock2.State() == WinsockControl::sckListening ? m_winsock2.LocalPort() : quint16(0);
}

void FtpDataChannel::ConnectTo(const QString& host, quint16 port)
{
    log(FtpLogKind::ConnectingData, host, {}, port);
    CloseWinsock2();
    m_winsock2.Connect(host, port);
}

void FtpDataChannel::TransferStart(const QString& line)
{
    if (m_kind == TransferKind::Upload) {
        if (canSend())
            sendNextChunk();
        else
            m_sendWhenConnected = true;
        return;
    }
    if (m_kind != TransferKind::Download)
        return;
    const qint64 announced = mFTPMain::ParseAnnouncedSize(line);
    if (announced < 0 || m_resumed)
        return;
    if (announced > m_fileSize)
        m_progress.totalMax += double(announced - m_fileSize);
    m_fileSize = announced;
    SetPrg1(0, double(m_fileSize));
}

void FtpDataChannel::dataArrival()
{
    takeBytes(m_winsock2.GetData());
}

void FtpDataChannel::takeBytes(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return;
    emit Activity();
    if (m_kind == TransferKind::Listing)
        appendListing(bytes);
    else if (m_kind == TransferKind::Download)
        writeDownload(bytes);
}

void FtpDataChannel::appendListing(const QByteArray& bytes)
{
    qsizetype start = 0;
    while (start < bytes.size() && m_listing.size() < kMaxListing) {
        const qsizetype feed = bytes.indexOf('\n', start);
        const qsizetype end = feed < 0 ? bytes.size() : feed + 1;
        const qsizetype room = std::max<qsizetype>(0, kMaxListingLine - m_listingLine);
        const qsizetype take = std::min({end - start, room, kMaxListing - m_listing.size()});
        m_listing.append(bytes.constData() + start, take);
        m_listingLine += take;
        if (feed >= 0) {
            // An overlong line is cut, but keeps its line end so the next line stands alone.
            if (m_listingLine >= kMaxListingLine && !m_listing.endsWith('\n'))
                m_listing.append("\r\n");
            m_listingLine = 0;
        }
        start = end;
    }
}

void FtpDataChannel::ClearListing()
{
    m_listing.clear();
    m_listingLine = 0;
}

QByteArray FtpDataChannel::TakeListing()
{
    m_listingLine = 0;
    return std::exchange(m_listing, {});
}

// What was handed over is written (or dropped) before the writer goes, on its own thread: the
// window's thread does not wait for a busy disk to close or remove a file.
FtpDataChannel::~FtpDataChannel()
{
    QMetaObject::invokeMethod(m_writer, [thread = m_writerThread] { thread->quit(); });
}

quint64 FtpDataChannel::OpenDownload(const QString& localPath, qint64 size, bool resume)
{
    const quint64 ticket = ++m_ticket;
    m_fileSize = size;
    m_fileDone = 0;
    m_downloading = true;
    m_writeFailed = false;
    m_resumed = false;
    m_restIgnored = false;
    const qint64 resumeUpTo = resume ? size : 0;
    QMetaObject::invokeMethod(m_writer, [writer = m_writer, ticket, localPath, resumeUpTo] {
        writer->Open(ticket, localPath, resumeUpTo);
    });
    return ticket;
}

void FtpDataChannel::ResumeDownloadAt(qint64 offset)
{
    m_resumed = offset > 0;
    m_fileDone = offset;
    SetPrg1(double(offset), double(m_fileSize));
}

void FtpDataChannel::FinishDownload(FtpDownloadWriter::End end)
{
    if (!m_downloading)
        return;
    m_downloading = false;
    const quint64 ticket = m_ticket;
    handOverWrites();
    QMetaObject::invokeMethod(m_writer, [writer = m_writer, ticket, end] { writer->Finish(ticket, end); });
}

void FtpDataChannel::AfterLocalWork(std::function<void()> done)
{
    const quint64 token = ++m_localWorkToken;
    m_afterLocalWork.emplace(token, std::move(done));
    handOverWrites();
    QMetaObject::invokeMethod(m_writer, [writer = m_writer, token] { emit writer->Settled(token); });
}

void FtpDataChannel::writerFailed(FtpDownloadWriter::Stage stage, const QString& name, const QString& reason)
{
    // A failure of a download already ended changes nothing any more.
    if (!m_downloading || m_writeFailed)
        return;
    m_writeFailed = true;
    if (stage == FtpDownloadWriter::Stage::Open) {
        log(FtpLogKind::WriteFailed, name, reason);
    } else {
        log(FtpLogKind::ReceiveFailed, name);
        // The bytes still coming are dropped with the connection. Closed quietly: the transfer
        // hears of the failure next, and a "closed" first would let a 226 already here end it well.
        m_winsock2.Close();
    }
    emit Failed();
}

bool FtpDataChannel::OpenUpload(const QString& localPath, qint64 size, qint64 offset)
{
    FinishUpload();
    m_file.setFileName(localPath);
    m_fileSize = size;
    m_fileDone = offset;
    m_readDone = offset;
    m_block.clear();
    m_blockPos = 0;
    m_sendWhenConnected = false;
    if (!m_file.open(QIODevice::ReadOnly))
        return false;
    SetPrg1(double(offset), double(size));
    return offset == 0 || m_file.seek(offset);
}

void FtpDataChannel::FinishUpload()
{
    m_file.close();
}

void FtpDataChannel::writeDownload(const QByteArray& bytes)
{
    if (!m_downloading || m_writeFailed || m_restIgnored)
        return;
    // Some servers answer REST with 350 and then send the file from its start anyway: appended,
    // the part would no longer be the file's start. Nothing more is written.
    if (m_resumed && m_fileDone + bytes.size() > m_fileSize) {
        m_restIgnored = true;
        CloseWinsock2();
        return;
    }
    m_unwritten.append(bytes);
    if (m_unwritten.size() >= kWriteBatch)
        handOverWrites();
    m_fileDone += bytes.size();
    m_progress.fileValue = double(m_fileDone);
    if (double(BatchDone) + m_progress.fileMax > m_progress.totalMax)
        m_progress.totalMax = double(BatchDone) + m_progress.fileMax;
    m_progress.totalValue = double(BatchDone + m_fileDone);
    showProgress();
}

// The socket gives a few KB at a time; a queued call to the writer for each cost more than the
// writing itself.
void FtpDataChannel::handOverWrites()
{
    if (m_unwritten.isEmpty())
        return;
    QMetaObject::invokeMethod(m_writer, [writer = m_writer, bytes = std::exchange(m_unwritten, {})] { writer->Write(bytes); });
    m_unwritten.reserve(kWriteBatch);
}

void FtpDataChannel::sendNextChunk()
{
    m_sendWhenConnected = false;
    if (m_fileDone == 0 && m_readDone == 0)
        SetPrg1(0, double(m_fileSize));
    const qint64 length = std::min(m_fileSize - m_readDone, kChunkSize);
    if (length <= 0) {
        // An empty file: closing the connection is all there is to send.
        if (m_fileDone >= m_fileSize)
            CloseWinsock2();
        return;
    }
    const QByteArray chunk = readChunk(length);
    if (chunk.size() != length || m_winsock2.SendData(chunk) != 0) {
        transferFailed(FtpLogKind::SendFailed, QFileInfo(m_file.fileName()).fileName());
        return;
    }
    m_readDone += length;
}

// The file is read a block of chunks at a time, a system call for forty chunks; each chunk is
// still sent on its own.
QByteArray FtpDataChannel::readChunk(qint64 length)
{
    if (m_blockPos >= m_block.size()) {
        m_block = m_file.isOpen() ? m_file.read(kChunkSize * kChunksPerRead) : QByteArray();
        m_blockPos = 0;
    }
    const QByteArray chunk = m_block.mid(m_blockPos, length);
    m_blockPos += chunk.size();
    return chunk;
}

void FtpDataChannel::sendProgress(qint64 bytes)
{
    emit Activity();
    m_fileDone += bytes;
    m_progress.fileValue = double(m_fileDone);
    m_progress.totalValue = double(BatchDone + m_fileDone);
    showProgress();
}

void FtpDataChannel::sendComplete()
{
    if (m_kind != TransferKind::Upload)
        return;
    if (m_fileDone < m_fileSize)
        sendNextChunk();
    else
        CloseWinsock2();
}

// The window shows the information box that goes with the log line.
void FtpDataChannel::transferFailed(FtpLogKind kind, const QString& name)
{
    log(kind, name);
    emit Failed();
}

namespace {

// A value below 0 leaves the value, a maximum of 0 or less leaves the maximum.
void setBar(double& value, double& maximum, double newValue, double newMaximum)
{
    if (newValue >= 0)
        value = newValue;
    if (newMaximum > 0)
        maximum = newMaximum;
}

} // namespace

void FtpDataChannel::SetPrg1(double value, double maximum)
{
    setBar(m_progress.fileValue, m_progress.fileMax, value, maximum);
    showProgress();
}

void FtpDataChannel::SetPrg2(double value, double maximum)
{
    setBar(m_progress.totalValue, m_progress.totalMax, value, maximum);
    showProgress();
}

void FtpDataChannel::showProgress()
{
    emit ProgressChanged(m_progress);
}
