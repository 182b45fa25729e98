#pragma once

#include "platform/prompt/Prompt.h"

#include <QByteArray>
#include <QString>

#include <functional>

namespace platform {

// The shell's questions during a file operation. They are put together where the work runs (what
// they show of the files is read there) and asked through ask, which takes them to the window's
// thread and the prompt service.
class FileOpQuestions {
public:
    using Ask = std::function<Answer(const Question&)>;

    // FileConflict answers.
    enum Conflict { Yes = 0, YesToAll = 1, No = 2, CancelAll = 3 };
    // FileError answers.
    enum Error { Retry = 0, Skip = 1, Cancel = 2 };
    // The error of copying or moving a folder into itself.
    static constexpr int IntoItself = -3;

    static Conflict askConflict(const Ask& ask, int function, const QByteArray& source, const QByteArray& target);
    static Error askError(const Ask& ask, int function, const QByteArray& path, int error);
    // The delete confirmation; true to go ahead.
    static bool confirmDelete(const Ask& ask, const QList<QByteArray>& items, bool toTrash);
    static bool confirmCreateFolder(const Ask& ask, const QByteArray& folder);
    static bool confirmPermanentDelete(const Ask& ask, const QByteArray& path);
    static QString errorText(int error);
    static QString verbOf(int function);
};

} // namespace platform
