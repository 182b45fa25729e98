#pragma once

#include "platform/prompt/Prompt.h"

#include <functional>

namespace platform {

// The prompt service of the running program: real dialogs, modal to the active window.
class WidgetPromptService : public PromptService {
public:
    Answer ask(const Question& question) override;

    // A component's own window for masked input box questions (passwords); without one they
    // get the plain input box.
    using PasswordWindow = std::function<Answer(const Question&)>;
    static void SetPasswordWindow(PasswordWindow window);

private:
    static Answer messageBox(const Question& question);
    static Answer systemMessageBox(const Question& question);
    static Answer inputBox(const Question& question);
};

} // namespace platform
