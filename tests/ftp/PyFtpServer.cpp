/*
 * Starts the Python FTP server script as a child process, with arguments built from Options, and
 * reads the port it announces on its first line of output. The destructor stops the process.
 * writeFile puts test files under the temporary root that the server serves.
 */
#include "tests/ftp/PyFtpServer.h"

#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace duopane::test {

PyFtpServer::PyFtpServer(const Options& options)
{
    // m_root is a member, so it is built before this body runs and its path is already valid here.
    QStringList arguments = {sourceDir() + QStringLiteral("/tests/ftp/ftp_server.py"), QStringLiteral("--root"), m_root.path(),
                             QStringLiteral("--host"), options.host};
    if (options.throttleBytesPerSecond > 0)
        arguments << QStringLiteral("--throttle") << QString::number(options.throttleBytesPerSecond);
    if (!options.restStream)
        arguments << QStringLiteral("--no-rest");
    for (const QString& verb : options.refused)
        arguments << QStringLiteral("--refuse") << verb;
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    // Debian's interpreter, where python3-pyftpdlib is installed.
    m_process.start(QStringLiteral("/usr/bin/python3"), arguments);
    // If the process fails to start, m_port stays 0 and isRunning() reports false.
    if (!m_process.waitForStarted(10000))
        return;
    // Blocks until a whole line has arrived or the process has exited. If the script dies first,
    // the line does not start with "PORT " and the port stays 0. Example: "PORT 2121" gives m_port
    // 2121.
    while (m_process.state() == QProcess::Running && !m_process.canReadLine())
        m_process.waitForReadyRead(10000);
    const QByteArray line = m_process.readLine().trimmed();
    if (line.startsWith("PORT "))
        m_port = quint16(line.mid(5).toUInt());
}

PyFtpServer::~PyFtpServer()
{
    m_process.terminate();
    // Gives the script five seconds to exit after terminate() before it is killed, so no server
    // outlives the test object.
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

void PyFtpServer::writeFile(const QString& relative, const QByteArray& content) const
{
    const QString path = root() + relative;
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(content);
}

} // namespace duopane::test
