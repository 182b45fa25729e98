#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

// What a ZIP run or an extraction shows and asks while it works: the progress window and the
// password window live in the window layer, the engine only talks to this.
class ArcRunUi {
public:
    virtual ~ArcRunUi() = default;

    // Opens the progress window without waiting, on top, taking the input of every other window
    // (events run while the library works); captionText follows the percentage.
    virtual void Open(const QString& captionText, const QString& summary) = 0;
    // value < 0 keeps the bar's value, max <= 0 keeps its maximum.
    virtual void SetPrg1(qint64 value, qint64 max) = 0;
    virtual void Summary(const QString& text) = 0;
    // The frame caption naming the current action ("Adding... ").
    virtual void Action(const QString& caption) = 0;
    virtual void CurrentFile(const QString& folder, const QString& file) = 0;
    virtual bool Canceled() const = 0;
    virtual void Close() = 0;
    // The password for the archive's members; nothing when the user cancelled.
    virtual std::optional<QString> Password(const QString& memberName) = 0;
};
