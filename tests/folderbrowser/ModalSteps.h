#pragma once

#include "platform/prompt/SystemMessageBox.h"
#include "tests/support/ScriptedPrompt.h"

#include <QDialog>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <functional>

#include <gtest/gtest.h>

namespace duopane::test {

// Answers a modal window's question by really showing it; the user's steps run once it is up.
inline ScriptedPrompt::Responder whenShown(std::function<void(QDialog&)> steps)
{
    return [steps](const platform::Question& question) {
        auto* dialog = qobject_cast<QDialog*>(question.window);
        EXPECT_TRUE(dialog);
        if (!dialog)
            return platform::Answer{};
        QTimer::singleShot(0, dialog, [=] { steps(*dialog); });
        return platform::Answer{question.run(), {}};
    };
}

// Types key by key; a letter without a key of its own arrives as the text of a key press, as from
// an input method.
inline void typeText(QWidget* field, const QString& text)
{
    for (QChar c : text)
        QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, c, Qt::NoModifier);
}

// Clears the dialog's name box "txtName" and types the text, as a user does.
inline void retype(QDialog& dialog, const QString& text)
{
    auto* field = dialog.findChild<QLineEdit*>(QStringLiteral("txtName"));
    ASSERT_TRUE(field);
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Delete);
    typeText(field, text);
}

// Expects the library's warning box with that text; the user presses OK.
inline void expectWarning(const QString& text)
{
    prompt().expect(platform::QuestionKind::SystemMessageBox, text, [text](const platform::Question& q) {
        EXPECT_EQ(q.text, text);
        EXPECT_EQ(q.title, QStringLiteral("Folvane"));
        EXPECT_EQ(q.style, platform::MB_OK | platform::MB_ICONWARNING);
        return platform::Answer{platform::IDOK, {}};
    });
}

} // namespace duopane::test
