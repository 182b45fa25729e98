/*
 * Modal password dialog: OK stays usable only while the box has text, and onOk and reject record
 * how it ended. Ask shows a parentless window through platform::ShowModal and returns the
 * password, or nothing on cancel or an empty entry. Route installs Ask as the platform's
 * archive-password window, answering choice 1 with the password or choice 2, and a static
 * initializer routes it with the default font at load.
 */
#include "archiver/fArcPassword.h"

#include "ui_fArcPassword.h"

#include "common/ui/mmWindow.h"
#include "platform/prompt/Prompt.h"
#include "platform/ui/WidgetPromptService.h"

#include <QIcon>
#include <QStyle>

fArcPassword::fArcPassword(QWidget* parent, const QString& fontName)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), ui(std::make_unique<Ui::fArcPassword>())
{
    ui->setupUi(this);
    // The themed key icon falls back to the style's question icon.
    const QIcon key = QIcon::fromTheme(QStringLiteral("dialog-password"),
        style()->standardIcon(QStyle::SP_MessageBoxQuestion));
    ui->picKey->setPixmap(key.pixmap(32, 32));
    connect(ui->txtPassword, &QLineEdit::textChanged, this,
        [this](const QString& text) { ui->cmdOK->setEnabled(!text.isEmpty()); });
    connect(ui->cmdOK, &QPushButton::clicked, this, &fArcPassword::onOk);
    connect(ui->cmdCancel, &QPushButton::clicked, this, &fArcPassword::reject);
    mmWindow::SetFontName(this, fontName);
    setFixedSize(sizeHint());
}

fArcPassword::~fArcPassword() = default;

void fArcPassword::SetPrompt(const QString& text)
{
    ui->lblPrompt->setText(text);
    // The window is refitted because the prompt's length changes its size.
    setFixedSize(sizeHint());
}

void fArcPassword::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Focus goes to the box once the window is shown, so typing starts there.
    ui->txtPassword->setFocus();
}

void fArcPassword::onOk()
{
    // Enter reaches the default button even while it is disabled: an empty box is no answer.
    if (ui->txtPassword->text().isEmpty())
        return;
    m_password = ui->txtPassword->text();
    m_cancelled = false;
    accept();
}

void fArcPassword::reject()
{
    // Esc and Cancel both reach reject, so either marks the answer cancelled.
    m_cancelled = true;
    QDialog::reject();
}

std::optional<QString> fArcPassword::Ask(const QString& prompt, const QString& fontName)
{
    fArcPassword window(nullptr, fontName);
    if (!prompt.isEmpty())
        window.SetPrompt(prompt);
    mmWindow::CenterOnScreen(&window);
    // exec runs inside the platform's modal wrapper, with the window title passed alongside.
    platform::ShowModal(&window, window.windowTitle(), [&window] { return window.exec(); });
    if (window.Cancelled() || window.Password().isEmpty())
        return std::nullopt;
    return window.Password();
}

void fArcPassword::Route(const QString& fontName)
{
    // An archiver library asking for the password of an encrypted member.
    platform::WidgetPromptService::SetArchivePasswordWindow([fontName](const platform::Question& question) {
        const std::optional<QString> password = fArcPassword::Ask(question.text, fontName);
        // Choice 1 carries the password; choice 2 means cancelled, with no value.
        return password ? platform::Answer {1, *password} : platform::Answer {2, {}};
    });
}

namespace {

// Routed from the start; the archiver object routes again when it is given its font.
[[maybe_unused]] const bool routed = [] {
    // This runs during static initialization with an empty font name.
    fArcPassword::Route(QString());
    return true;
}();

} // namespace
