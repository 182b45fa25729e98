/*
 * Asks the prompt service for a password, filling %1 of the question with the member's name.
 */
#include "archiver/engine/PromptRunUi.h"

#include "platform/prompt/Prompt.h"

std::optional<QString> PromptRunUi::Password(const QString& memberName)
{
    return platform::ArchivePasswordBox(m_question.contains(QLatin1String("%1")) ? m_question.arg(memberName) : m_question);
}
