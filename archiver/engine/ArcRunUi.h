#pragma once

#include "platform/prompt/Prompt.h"

#include <QString>
#include <QtGlobal>

#include <optional>

// What a ZIP run, a driver command or an extraction shows and asks while it works. The engines
// talk to this from the thread they run on; the progress window and the password window live in
// the window layer, and cArcJob carries the calls across.
class ArcRunUi {
public:
    virtual ~ArcRunUi() = default;

    // Opens the progress window without waiting, on top; captionText follows the percentage.
    virtual void Open(const QString& captionText, const QString& summary) = 0;
    // value < 0 keeps the bar's value, max <= 0 keeps its maximum.
    virtual void SetPrg1(qint64 value, qint64 max) = 0;
    virtual void Summary(const QString& text) = 0;
    // The frame caption naming the current action ("Adding... ").
    virtual void Action(const QString& caption) = 0;
    virtual void CurrentFile(const QString& folder, const QString& file) = 0;
    // How many members an extraction has begun.
    virtual void Members(int begun) { Q_UNUSED(begun) }
    virtual bool Canceled() const = 0;
    virtual void Close() = 0;
    // The password for the archive's members; nothing when the user cancelled.
    virtual std::optional<QString> Password(const QString& memberName) = 0;
    // Asked again after a wrong one.
    virtual std::optional<QString> PasswordAgain(const QString& memberName) { return Password(memberName); }
    // The archive's comment, asked with the input box; nothing when none is given.
    virtual std::optional<QString> Comment() { return platform::InputBox(QStringLiteral("Enter the comment"), QString()); }
};
