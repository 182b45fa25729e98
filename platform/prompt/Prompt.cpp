/*
 * Routes every question through one installed PromptService and wraps that routing in the system
 * message box, input box, password box and modal window helpers. Each helper builds a Question of
 * its kind, passes it to ask and reads back the choice or the value. With no service installed,
 * ask returns the answer a closed box gives. A question asked on another thread is carried to the
 * application's thread, and the asking thread waits there for the answer.
 */
#include "platform/prompt/Prompt.h"

#include "platform/prompt/SystemMessageBox.h"

#include <QCoreApplication>
#include <QThread>
#include <QtDebug>

#include <atomic>

namespace platform {
namespace {

// Atomic, so that a worker calling ask reads the pointer setPromptService stored on another
// thread. The service is never deleted here.
std::atomic<PromptService*> installed{nullptr};

int dismissedSystemChoice(quint32 style)
{
    // The low four bits of an MB_* style select the button set, and the dismissed choice is that
    // set's refusing button. For example, MB_YESNO answers IDNO, and any set not listed answers
    // IDCANCEL.
    switch (style & 0xF) {
    case MB_YESNO: return IDNO;
    case MB_OK: return IDOK;
    case MB_ABORTRETRYIGNORE: return IDABORT;
    default: return IDCANCEL;
    }
}

} // namespace

void setPromptService(PromptService* service)
{
    installed = service;
}

PromptService* promptService()
{
    return installed;
}

Answer dismissedAnswer(const Question& question)
{
    if (question.kind == QuestionKind::SystemMessageBox)
        return {dismissedSystemChoice(question.style), {}};
    if (question.kind == QuestionKind::InputBox)
        return {2, {}};
    return {-1, {}};
}

Answer ask(const Question& question)
{
    PromptService* service = installed;
    if (!service) {
        qWarning("No prompt service to ask: %s", qPrintable(question.text));
        return dismissedAnswer(question);
    }
    // Questions are the window's: one asked on a worker (an archiver library meeting an encrypted
    // member) is asked on the window's thread while the worker waits for the answer.
    QCoreApplication* app = QCoreApplication::instance();
    if (app && QThread::currentThread() != app->thread()) {
        // Starts as the dismissed answer, so the worker gets a refusing answer if the lambda does
        // not run. Capturing by reference works because BlockingQueuedConnection keeps this frame
        // waiting until the lambda has returned.
        Answer answer = dismissedAnswer(question);
        QMetaObject::invokeMethod(app, [&] { answer = service->ask(question); }, Qt::BlockingQueuedConnection);
        return answer;
    }
    return service->ask(question);
}

int SystemMessageBox(const QString& text, const QString& title, quint32 style)
{
    Question q;
    q.kind = QuestionKind::SystemMessageBox;
    q.text = text;
    q.title = title;
    q.style = style;
    return ask(q).choice;
}

namespace {

Question inputQuestion(const QString& text, const QString& title, const QString& initial, bool password)
{
    Question question;
    question.kind = QuestionKind::InputBox;
    question.title = title;
    question.text = text;
    if (!initial.isEmpty())
        question.details.insert(QStringLiteral("default"), initial);
    if (password)
        question.details.insert(QStringLiteral("password"), true);
    return question;
}

std::optional<QString> typedText(const Question& question)
{
    const Answer answer = ask(question);
    // Only choice 1, OK, yields text. Cancel (2), a dismissed box or a missing service all give
    // nullopt, so typing an empty string stays distinct from cancelling.
    if (answer.choice != 1)
        return std::nullopt;
    return answer.value.toString();
}

} // namespace

std::optional<QString> InputBox(const QString& text, const QString& title, const QString& initial, bool password)
{
    return typedText(inputQuestion(text, title, initial, password));
}

std::optional<QString> ArchivePasswordBox(const QString& text)
{
    Question question = inputQuestion(text, QStringLiteral("Password"), {}, true);
    question.details.insert(QStringLiteral("archivePassword"), true);
    return typedText(question);
}

int ShowModal(QObject* window, const QString& title, std::function<int()> run)
{
    Question question;
    question.kind = QuestionKind::Modal;
    question.title = title;
    question.window = window;
    question.run = std::move(run);
    return ask(question).choice;
}

} // namespace platform
