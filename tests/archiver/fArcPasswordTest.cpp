// The password window: on its own, for the packing engine, and answering an archiver library's
// password question in the running program's prompt service.
#include "archiver/engine/cUnZip.h"
#include "archiver/fArcPassword.h"
#include "platform/ui/WidgetPromptService.h"

#include "tests/archiver/ArchiveFixture.h"
#include "tests/support/ScriptedPrompt.h"

#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

using namespace duopane::test;
using platform::QuestionKind;

namespace {

// Finds the masked password box by object name; findChild returns null when no child has that
// name, so a renamed control crashes the tests that dereference this rather than failing them.
QLineEdit* box(fArcPassword& w) { return w.findChild<QLineEdit*>(QStringLiteral("txtPassword")); }
// Same lookup for the window's buttons ("cmdOK", "cmdCancel"), with the name passed as a plain C
// string.
QPushButton* button(fArcPassword& w, const char* name) { return w.findChild<QPushButton*>(QLatin1String(name)); }

// The user types (or not) and presses OK or Cancel in the window shown modally.
void expectWindow(const QString& typed, const char* pressed)
{
    // Queues a scripted answer for the next Modal question titled "Password"; the callback acts as
    // the user inside the window actually shown, then hands back that window's own result, so Ask
    // sees what a real click would give.
    prompt().expect(QuestionKind::Modal, QStringLiteral("Password"), [typed, pressed](const platform::Question& q) {
        // If the question came from some other window, the cast gives null; the check below fails
        // the test and returns an empty answer instead of dereferencing it.
        auto* window = qobject_cast<fArcPassword*>(q.window);
        EXPECT_NE(window, nullptr);
        if (!window)
            return platform::Answer {};
        box(*window)->setText(typed);
        button(*window, pressed)->click();
        // The answer carries the dialog's result code after the click (Accepted for OK, Rejected
        // for Cancel) and no text, so Ask must read the password from the window itself.
        return platform::Answer {window->result(), {}};
    });
}

// OK is the default button yet starts disabled; it follows the box's text, enabled for "x" and
// disabled again once cleared; a window never dismissed does not count as cancelled.
TEST(fArcPasswordTest, OkOnlyWithTextAndTheTextMasked)
{
    fArcPassword window;
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Password"));
    EXPECT_EQ(box(window)->echoMode(), QLineEdit::Password);
    EXPECT_EQ(button(window, "cmdOK")->text(), QStringLiteral("&Ok"));
    EXPECT_TRUE(button(window, "cmdOK")->isDefault());
    EXPECT_FALSE(button(window, "cmdOK")->isEnabled());
    box(window)->setText(QStringLiteral("x"));
    EXPECT_TRUE(button(window, "cmdOK")->isEnabled());
    box(window)->clear();
    EXPECT_FALSE(button(window, "cmdOK")->isEnabled());
    EXPECT_FALSE(window.Cancelled());
}

// Cancel drops what was typed: Password is empty afterwards even though text was entered, so a
// caller cannot pick up a half-entered password.
TEST(fArcPasswordTest, OkKeepsThePasswordCancelSaysSo)
{
    fArcPassword ok;
    box(ok)->setText(QStringLiteral("open sesame"));
    button(ok, "cmdOK")->click();
    EXPECT_EQ(ok.Password(), QStringLiteral("open sesame"));
    EXPECT_FALSE(ok.Cancelled());
    EXPECT_EQ(ok.result(), QDialog::Accepted);

    fArcPassword cancel;
    box(cancel)->setText(QStringLiteral("typed but cancelled"));
    button(cancel, "cmdCancel")->click();
    EXPECT_TRUE(cancel.Cancelled());
    EXPECT_TRUE(cancel.Password().isEmpty());
}

TEST(fArcPasswordTest, AskGivesThePasswordOrNothing)
{
    expectWindow(QStringLiteral("s3cret"), "cmdOK");
    // Ask turns an accepted window into its text.
    EXPECT_EQ(fArcPassword::Ask(QString()), QStringLiteral("s3cret"));
    expectWindow(QStringLiteral("s3cret"), "cmdCancel");
    // A cancelled window turns into nullopt, not an empty string.
    EXPECT_EQ(fArcPassword::Ask(QString()), std::nullopt);
    // A window closed without an answer gives nothing either.
    prompt().expect(QuestionKind::Modal, QStringLiteral("Password"), -1);
    // The scripted answer here is the bare code -1, neither Accepted nor Rejected; Ask still
    // returns nullopt.
    EXPECT_EQ(fArcPassword::Ask(QString()), std::nullopt);
    // Each of the three queued answers has been used, so Ask raised exactly one question per call.
    EXPECT_TRUE(prompt().allAnswered());
}

// The running program's prompt service for input boxes; every other question (the password
// window shown modally among them) goes to the script.
class ProgramInputBoxes : public platform::PromptService {
public:
    // Input boxes get real Qt dialogs, which the network-drive test closes with its timer; every
    // other kind, the Modal password window included, is answered from the script.
    platform::Answer ask(const platform::Question& q) override
    {
        return q.kind == QuestionKind::InputBox ? m_widgets.ask(q) : prompt().ask(q);
    }

private:
    // Shows real widgets; used only for InputBox questions.
    platform::WidgetPromptService m_widgets;
};

class ArchivePasswordTest : public ArchiveFixture {
protected:
    void SetUp() override
    {
        // The base fixture runs first; writeFile and path below rely on the folder it sets up.
        ArchiveFixture::SetUp();
        writeFile(QStringLiteral("src/secret.txt"), "the treasure is buried here");
        // Builds locked.zip in the fixture root with the zip tool, password "right", run inside
        // src so the member is stored as plain secret.txt; a failing tool stops the test here.
        ASSERT_EQ(run(QStringLiteral("zip"), {QStringLiteral("-q"), QStringLiteral("-P"), QStringLiteral("right"),
                      QStringLiteral("../locked.zip"), QStringLiteral("secret.txt")}, path(QStringLiteral("src"))), 0);
        // From here on every prompt in the program goes through m_program.
        platform::setPromptService(&m_program);
    }
    void TearDown() override
    {
        // Puts the scripted service back before the fixture, and with it m_program, is destroyed;
        // the global pointer would otherwise dangle for later tests.
        platform::setPromptService(&prompt());
        EXPECT_TRUE(prompt().allAnswered());
        ArchiveFixture::TearDown();
    }
    void extract()
    {
        // These are the options the extraction dialog builds for Zip with folders kept and
        // yes-to-all; the tests read ReturnCode straight after this call, so extraction of *.*
        // into out/ has finished when it returns.
        m_driver.setCommandLine(QStringLiteral("-x -i --j -o ") + path(QStringLiteral("locked.zip")) + QLatin1Char(' ')
            + path(QStringLiteral("out/")) + QStringLiteral(" *.*"));
    }
    ProgramInputBoxes m_program;
    cUnZip m_driver;
};

// End to end: cUnZip's password question reaches the fArcPassword window through the prompt
// service, the script types "right", and the member comes out intact.
TEST_F(ArchivePasswordTest, TheLibraryGetsThePasswordFromTheWindow)
{
    expectWindow(QStringLiteral("right"), "cmdOK");
    extract();
    EXPECT_EQ(m_driver.ReturnCode(), 0) << qPrintable(m_driver.ErrString());
    EXPECT_EQ(readFile(QStringLiteral("out/secret.txt")), QByteArray("the treasure is buried here"));
}

TEST_F(ArchivePasswordTest, ACancelledWindowSkipsTheMember)
{
    expectWindow(QStringLiteral("never sent"), "cmdCancel");
    extract();
    // This code, together with the skip message, is what a cancelled password window leaves; no
    // file is written.
    EXPECT_EQ(m_driver.ReturnCode(), 0x8007);
    EXPECT_EQ(m_driver.ErrString(), QStringLiteral("Skipped extraction by user request"));
    EXPECT_FALSE(exists(QStringLiteral("out/secret.txt")));
}

// Another password question of the program (a network drive's) is no archive's: it gets the plain
// masked box with its own title, never the archive password window.
TEST_F(ArchivePasswordTest, OtherPasswordQuestionsGetThePlainMaskedBox)
{
    // Starts as Normal, so if the timer never finds a dialog the echo-mode check fails.
    QLineEdit::EchoMode echo = QLineEdit::Normal;
    QString title;
    // InputBox blocks in a modal loop; this timer fires inside that loop, records the active
    // QInputDialog's echo mode and title, then rejects it so the call returns.
    QTimer close;
    QObject::connect(&close, &QTimer::timeout, [&] {
        if (auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget())) {
            echo = dialog->textEchoMode();
            title = dialog->windowTitle();
            dialog->reject();
        }
    });
    // The timer repeats every 10 ms until it is destroyed at the end of the test; ticks with no
    // modal QInputDialog do nothing.
    close.start(10);
    // With its final flag set the box comes up masked, as the echo check shows; routed as an
    // InputBox, it gets a real dialog, and the rejection makes it return false.
    EXPECT_FALSE(platform::InputBox(QStringLiteral("Password for //server/share"), QStringLiteral("Connect Network Drive"),
                                    {}, true));
    EXPECT_EQ(echo, QLineEdit::Password);
    EXPECT_EQ(title, QStringLiteral("Connect Network Drive"));
}

} // namespace
