#include "platform/launch/MailHandOff.h"

#include "platform/core/FileName.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>

#include <fcntl.h>
#include <unistd.h>

namespace platform {
namespace {

// xdg-email turns line breaks into CR LF, reads backslashes as escapes, joins attachments with
// commas for some mail programs and quotes them in apostrophes; bytes that are not UTF-8 do not
// survive the trip as text at all.
bool garbledOnTheWay(QChar c)
{
    return c.isSurrogate() || c.unicode() < 0x20 || c.unicode() == 0x7f || c == u',' || c == u'\'' || c == u'"'
        || c == u'\\';
}

bool carriedUnchanged(const QString& path)
{
    return std::none_of(path.begin(), path.end(), garbledOnTheWay);
}

QString cleanName(const QString& name)
{
    // a byte that was not UTF-8 stands as one lone surrogate, so it becomes one "_"
    QString clean = name;
    std::replace_if(clean.begin(), clean.end(), garbledOnTheWay, QChar(u'_'));
    return clean;
}

bool copyBytes(const QByteArray& from, const QByteArray& to)
{
    const int in = ::open(from.constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return false;
    const int out = ::open(to.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    bool ok = out >= 0;
    char buffer[65536];
    while (ok) {
        const ssize_t got = ::read(in, buffer, sizeof buffer);
        if (got == 0)
            break;
        ok = got > 0 && ::write(out, buffer, size_t(got)) == got;
    }
    ::close(in);
    if (out >= 0)
        ok = ::close(out) == 0 && ok;
    return ok;
}

} // namespace

MailHandOff::MailHandOff(const QString& scratchFolder, QObject* parent)
    : QObject(parent)
    , m_scratchFolder(scratchFolder)
{
}

QString MailHandOff::CleanAttachmentPath(const QString& file, const QString& scratchFolder)
{
    if (carriedUnchanged(file))
        return file;
    QDir().mkpath(scratchFolder);
    QTemporaryDir folder(QDir(scratchFolder).filePath(QStringLiteral("DPXmail-XXXXXX")));
    if (!folder.isValid() || !carriedUnchanged(folder.path()))
        return {};
    folder.setAutoRemove(false);
    const QString clean = folder.filePath(cleanName(file.mid(file.lastIndexOf(u'/') + 1)));
    const QByteArray from = EncodeFileName(file);
    const QByteArray to = EncodeFileName(clean);
    // A hard link costs nothing and, unlike a symbolic one, is not resolved back to the old name.
    if (::link(from.constData(), to.constData()) == 0 || copyBytes(from, to))
        return clean;
    return {};
}

void MailHandOff::send(const QString& subject, const QString& body, const QStringList& files)
{
    if (files.isEmpty()) {
        sendBlank();
        return;
    }
    QStringList arguments = {QStringLiteral("--utf8"), QStringLiteral("--subject"), subject, QStringLiteral("--body"), body};
    for (const QString& file : files) {
        const QString path = CleanAttachmentPath(file, m_scratchFolder);
        if (path.isEmpty()) {
            sendBlank();
            return;
        }
        arguments << QStringLiteral("--attach") << path;
    }
    run(QStringLiteral("xdg-email"), arguments, &MailHandOff::composeEnded);
}

void MailHandOff::sendBlank()
{
    run(QStringLiteral("xdg-open"), {QStringLiteral("mailto:")}, &MailHandOff::blankEnded);
}

void MailHandOff::run(const QString& program, const QStringList& arguments, void (MailHandOff::*onExit)(bool))
{
    const QString found = QStandardPaths::findExecutable(program);
    if (found.isEmpty()) {
        (this->*onExit)(false);
        return;
    }
    auto* process = new QProcess(this);
    process->setProgram(found);
    process->setArguments(arguments);
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    // The mail program may stay in the foreground of this process for as long as it runs: its
    // outcome arrives when it ends, and nothing here waits for it.
    connect(process, &QProcess::finished, this, [this, process, onExit](int code, QProcess::ExitStatus status) {
        process->deleteLater();
        (this->*onExit)(status == QProcess::NormalExit && code == 0);
    });
    connect(process, &QProcess::errorOccurred, this, [this, process, onExit](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        process->deleteLater();
        (this->*onExit)(false);
    });
    process->start();
}

void MailHandOff::composeEnded(bool ok)
{
    if (ok)
        emit finished(MailResult::Composed);
    else
        sendBlank();
}

void MailHandOff::blankEnded(bool ok)
{
    emit finished(ok ? MailResult::BlankMessage : MailResult::NoMailProgram);
}

} // namespace platform
