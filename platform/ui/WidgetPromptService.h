#pragma once

#include "platform/prompt/Prompt.h"

#include <functional>

namespace platform {

// The prompt service of the running program: real dialogs, modal to the active window.
class WidgetPromptService : public PromptService {
public:
    Answer ask(const Question& question) override;

    // A component's own window for archive password questions (ArchivePasswordBox); without
    // one they get the plain input box, masked, as every other password question does.
    using PasswordWindow = std::function<Answer(const Question&)>;
    static void SetArchivePasswordWindow(PasswordWindow window);

private:
    static Answer messageBox(const Question& question);
    static Answer systemMessageBox(const Question& question);
    static Answer inputBox(const Question& question);
};

} // namespace platform
