/*
 * Runs one share tool as a child of receiver, so the run is destroyed with receiver, and after end
 * it deletes itself. Output from both channels is gathered as it arrives. The text since the last
 * answer is checked for a prompt, and each answer is written back followed by a newline. end
 * passes on exactly one outcome, whether the tool finished, could not start or had its question
 * cancelled.
 */
#include "platform/net/ShareToolRun.h"

namespace platform::net {
namespace {

// The text after the last line break: a question when the tool waits for an answer.
QString pendingQuestion(const QString& output)
{
    // For "Password required for docs\nPassword: " the tail is "Password: ". With no line break,
    // lastIndexOf gives -1 and the whole text is the tail.
    const QString tail = output.mid(output.lastIndexOf(u'\n') + 1);
    return tail.endsWith(QStringLiteral(": ")) || tail.endsWith(QStringLiteral("? ")) ? tail : QString();
}

} // namespace

void ShareToolRun::Start(const QString& program, const QStringList& arguments, QObject* receiver, AskCredential ask,
                         Done done)
{
    auto* run = new ShareToolRun(program, receiver, std::move(ask), std::move(done));
    run->m_process.start(program, arguments);
}

ShareToolRun::ShareToolRun(const QString& program, QObject* receiver, AskCredential ask, Done done)
    : QObject(receiver), m_program(program), m_ask(std::move(ask)), m_done(std::move(done))
{
    // Prompts written to stderr are seen as well.
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    connect(&m_process, &QProcess::readyRead, this, &ShareToolRun::read);
    connect(&m_process, &QProcess::finished, this, &ShareToolRun::finished);
    connect(&m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        // A crash is reported through finished instead, with an exit status other than NormalExit.
        if (error == QProcess::FailedToStart)
            end(ShareResult{false, QStringLiteral("%1 cannot be started.").arg(m_program)});
    });
}

void ShareToolRun::read()
{
    const QString more = QString::fromLocal8Bit(m_process.readAll());
    m_output += more;
    m_asked += more;
    const QString question = pendingQuestion(m_asked);
    if (!m_ask || question.isEmpty() || m_ended)
        return;
    // The question may be a window of its own; the tool may end while it is open.
    const std::optional<QString> answer = m_ask(m_asked.trimmed(), question.contains(u"Password", Qt::CaseInsensitive));
    if (m_ended)
        return;
    if (!answer) {
        m_process.kill();
        // The later finished signal finds m_ended set and is ignored.
        end(std::nullopt);
        return;
    }
    m_process.write(answer->toLocal8Bit() + '\n');
    // Cleared so the same prompt is not answered twice.
    m_asked.clear();
}

void ShareToolRun::finished()
{
    m_output += QString::fromLocal8Bit(m_process.readAll());
    if (m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0)
        end(ShareResult{true, m_output});
    else
        end(ShareResult{false, m_output.trimmed().isEmpty() ? QStringLiteral("%1 ended with an error.").arg(m_program)
                                                            : m_output.trimmed()});
}

void ShareToolRun::end(const std::optional<ShareResult>& outcome)
{
    if (m_ended)
        return;
    m_ended = true;
    m_done(outcome);
    // Deleted later because end may run inside one of m_process's signals.
    deleteLater();
}

} // namespace platform::net
