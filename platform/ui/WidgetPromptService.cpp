/*
 * Answers Question objects with Qt dialogs parented to the active window. ask dispatches on the
 * kind. Pickers answer choice 1 with the picked value, or 2 when cancelled. Message boxes return
 * the index or ID of the button pressed. File-conflict, error, modal and certificate questions run
 * the callback they carry. A process-wide function, set with SetArchivePasswordWindow, can take
 * over archive password questions.
 */
#include "platform/ui/WidgetPromptService.h"

#include "platform/prompt/SystemMessageBox.h"
#include "platform/ui/FontTable.h"

#include <QAbstractButton>
#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

namespace platform {
namespace {

// A function-local static, made on first use and shared by all callers.
WidgetPromptService::PasswordWindow& passwordWindow()
{
    static WidgetPromptService::PasswordWindow window;
    return window;
}

// This may be null when no window of the program is active; the dialogs then have no parent.
QWidget* owner()
{
    return QApplication::activeWindow();
}

// Bits 4 to 7 of the style pick the icon; any other value gives no icon.
QMessageBox::Icon iconOf(quint32 style)
{
    switch (style & 0xF0) {
    case MB_ICONERROR: return QMessageBox::Critical;
    case MB_ICONQUESTION: return QMessageBox::Question;
    case MB_ICONWARNING: return QMessageBox::Warning;
    case MB_ICONINFORMATION: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

// Pairs a Qt button with the ID the caller gets back when it is pressed.
struct SystemButton {
    QMessageBox::StandardButton button;
    int id;
};

// The low four bits pick the button set; an unknown value gives OK alone. Buttons appear in list
// order.
QList<SystemButton> buttonsOf(quint32 style)
{
    switch (style & 0xF) {
    case MB_OKCANCEL: return {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}};
    case MB_ABORTRETRYIGNORE:
        return {{QMessageBox::Abort, IDABORT}, {QMessageBox::Retry, IDRETRY}, {QMessageBox::Ignore, IDIGNORE}};
    case MB_YESNOCANCEL: return {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}};
    case MB_YESNO: return {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}};
    case MB_RETRYCANCEL: return {{QMessageBox::Retry, IDRETRY}, {QMessageBox::Cancel, IDCANCEL}};
    default: return {{QMessageBox::Ok, IDOK}};
    }
}

} // namespace

Answer WidgetPromptService::ask(const Question& question)
{
    switch (question.kind) {
    case QuestionKind::MessageBox: return messageBox(question);
    case QuestionKind::SystemMessageBox: return systemMessageBox(question);
    case QuestionKind::InputBox: return inputBox(question);
    case QuestionKind::OpenFile: {
        const QString path = QFileDialog::getOpenFileName(owner(), question.title,
                                                          question.details.value("folder").toString(),
                                                          question.details.value("filter").toString());
        return {path.isEmpty() ? 2 : 1, path};
    }
    case QuestionKind::SaveFile: {
        const QString path = QFileDialog::getSaveFileName(owner(), question.title,
                                                          question.details.value("folder").toString(),
                                                          question.details.value("filter").toString());
        return {path.isEmpty() ? 2 : 1, path};
    }
    case QuestionKind::PickFolder: {
        const QString path = QFileDialog::getExistingDirectory(owner(), question.title,
                                                               question.details.value("folder").toString());
        return {path.isEmpty() ? 2 : 1, path};
    }
    case QuestionKind::PickColour: {
        // The colour is packed with red in the low byte: 0x00336699 gives red 0x99, green 0x66 and
        // blue 0x33. The answer is packed the same way.
        const quint32 bgr = question.details.value("colour").toUInt();
        const QColor initial(bgr & 0xff, (bgr >> 8) & 0xff, (bgr >> 16) & 0xff);
        const QColor c = QColorDialog::getColor(initial, owner(), question.title);
        if (!c.isValid())
            return {2, {}};
        return {1, quint32(c.red() | (c.green() << 8) | (c.blue() << 16))};
    }
    case QuestionKind::PickFont: {
        bool ok = false;
        const QFont f = QFontDialog::getFont(&ok, question.details.value("font").value<QFont>(), owner(), question.title);
        if (!ok)
            return {2, {}};
        if (!question.details.contains("colour"))
            return {1, f};
        // Qt's font dialog has no colour list: the text colour is picked right after the font.
        Question colourQuestion;
        colourQuestion.kind = QuestionKind::PickColour;
        colourQuestion.title = question.title;
        colourQuestion.details.insert("colour", question.details.value("colour"));
        // If the colour question is cancelled, the font is still accepted and the colour given in
        // the question is kept.
        const Answer colour = ask(colourQuestion);
        return {1, QVariantMap{{"font", f}, {"colour", colour.choice == 1 ? colour.value : question.details.value("colour")}}};
    }
    case QuestionKind::FileConflict:
    case QuestionKind::FileError:
    case QuestionKind::Modal:
    case QuestionKind::Certificate:
        // The callback's return value becomes the choice.
        if (question.run)
            return {question.run(), {}};
        break;
    }
    return dismissedAnswer(question);
}

// Non-empty captions become buttons in order; if there are none, an OK button is shown. For
// captions {"Save", "", "Discard"}, clicking Discard is shown index 1 and answers 2. Escape or
// closing the box answers -1. The fallback OK matches no caption and answers 0.
Answer WidgetPromptService::messageBox(const Question& question)
{
    QMessageBox box(owner());
    box.setWindowTitle(question.title);
    box.setText(QString(question.text).replace(QLatin1String("\r\n"), QLatin1String("\n")));
    if (question.details.contains("fontName")) {
        // A font from the handle is used when the handle resolves; otherwise a font is made from
        // the name.
        const auto handle = FontOfHandle(question.details.value("fontHandle").toUInt());
        box.setFont(handle ? *handle : QFont(question.details.value("fontName").toString()));
    }
    QList<QAbstractButton*> shown;
    for (const QString& caption : question.buttons) {
        if (caption.isEmpty())
            continue;
        shown.append(box.addButton(caption, QMessageBox::ActionRole));
    }
    if (shown.isEmpty())
        shown.append(box.addButton(QMessageBox::Ok));
    // Escape and the close box answer "not chosen", never the first button.
    QAbstractButton* dismiss = box.addButton(QMessageBox::Cancel);
    dismiss->hide();
    box.setEscapeButton(dismiss);
    box.exec();
    const int index = shown.indexOf(box.clickedButton());
    if (index < 0)
        return {-1, {}};
    // the index counts the caller's captions, empty ones included
    int seen = -1;
    for (int i = 0; i < question.buttons.size(); ++i)
        if (!question.buttons[i].isEmpty() && ++seen == index)
            return {i, {}};
    return {index, {}};
}

Answer WidgetPromptService::systemMessageBox(const Question& question)
{
    // An empty title falls back to the program's display name.
    QMessageBox box(iconOf(question.style), question.title.isEmpty() ? QApplication::applicationDisplayName() : question.title,
                    QString(question.text).replace(QLatin1String("\r\n"), QLatin1String("\n")), QMessageBox::NoButton, owner());
    const QList<SystemButton> buttons = buttonsOf(question.style);
    for (const SystemButton& b : buttons)
        box.addButton(b.button);
    // exec returns the standard button pressed. A result that matches no button in the set gives
    // the dismissed answer.
    const auto pressed = QMessageBox::StandardButton(box.exec());
    for (const SystemButton& b : buttons)
        if (b.button == pressed)
            return {b.id, {}};
    return dismissedAnswer(question);
}

// Replaces the shared window. An empty function sends archive passwords back to the plain input
// box, because the check in inputBox tests whether the function is set.
void WidgetPromptService::SetArchivePasswordWindow(PasswordWindow window)
{
    passwordWindow() = std::move(window);
}

// Answers 1 with the text, or 2 with a null value when cancelled.
Answer WidgetPromptService::inputBox(const Question& question)
{
    if (question.details.value("archivePassword").toBool() && passwordWindow())
        return passwordWindow()(question);
    const bool password = question.details.value("password").toBool();
    bool ok = false;
    const auto echo = password ? QLineEdit::Password : QLineEdit::Normal;
    const QString text = QInputDialog::getText(owner(), question.title, question.text, echo,
                                               question.details.value("default").toString(), &ok);
    return {ok ? 1 : 2, ok ? QVariant(text) : QVariant()};
}

} // namespace platform
