// The new folder and rename dialogs driven as a user would: type, press Enter, click the buttons.
#include "folderbrowser/cDialogFont.h"
#include "folderbrowser/fNewFolder.h"
#include "folderbrowser/fRename.h"

#include "platform/prompt/SystemMessageBox.h"
#include "tests/folderbrowser/ModalSteps.h"
#include "tests/support/ScriptedPrompt.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

#include <gtest/gtest.h>

using namespace duopane::test;
using platform::QuestionKind;

namespace {

// findChild returns nullptr when no line edit carries that object name.
QLineEdit* txtName(QDialog& dialog)
{
    return dialog.findChild<QLineEdit*>(QStringLiteral("txtName"));
}

QPushButton* button(QDialog& dialog, const char* name)
{
    return dialog.findChild<QPushButton*>(QString::fromLatin1(name));
}

class FolderNameDialogs : public ::testing::Test {
protected:
    // Every scripted prompt must have been used by the end. The dialog font name is reset so a
    // font set by one test does not reach the next.
    void TearDown() override
    {
        EXPECT_TRUE(prompt().allAnswered());
        cDialogFont::SetName({});
    }
};

} // namespace

TEST_F(FolderNameDialogs, WindowsCarryTheirControlsAndCaptions)
{
    fNewFolder newFolder;
    fRename rename;
    // Both dialogs must carry the same controls, captions, border and default font.
    for (QDialog* dialog : {static_cast<QDialog*>(&newFolder), static_cast<QDialog*>(&rename)}) {
        ASSERT_NE(txtName(*dialog), nullptr);
        EXPECT_EQ(button(*dialog, "cmdOK")->text(), QStringLiteral("&Ok"));
        EXPECT_EQ(button(*dialog, "cmdCancel")->text(), QStringLiteral("&Cancel"));
        // A minimum size equal to the maximum means the window cannot be resized.
        EXPECT_EQ(dialog->minimumSize(), dialog->maximumSize()) << "a fixed border";
        // Neither the close button nor the minimise and maximise buttons may be shown.
        EXPECT_FALSE(dialog->windowFlags() & (Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint));
        EXPECT_EQ(txtName(*dialog)->font().family(), QStringLiteral("Tahoma"));
    }
    EXPECT_EQ(newFolder.windowTitle(), QStringLiteral("New Folder"));
    EXPECT_EQ(rename.windowTitle(), QStringLiteral("Rename"));
}

TEST_F(FolderNameDialogs, TheDialogFontReplacesTahomaOnEveryControl)
{
    cDialogFont::SetName(QStringLiteral("DejaVu Serif"));
    fNewFolder dialog;
    for (const char* name : {"txtName", "cmdOK", "cmdCancel"})
        EXPECT_EQ(dialog.findChild<QWidget*>(QString::fromLatin1(name))->font().family(), QStringLiteral("DejaVu Serif")) << name;
}

TEST_F(FolderNameDialogs, NewFolderOkFollowsTheTextAndRefusesSevenCharacters)
{
    const struct {
        const char* typed;
        bool refused;
    } cases[] = {
        {"plain", false},  {"a*b", false},  {"with space", false}, {"gr\u00fc\u00dfe", false},
        {"a\\b", true},    {"a/b", true},   {"c:d", true},         {"what?", true},
        {"it's", true},    {"<x", true},    {"x>", true},          {".", true},
        {"..", true},      {"...", false},
    };
    for (const auto& c : cases) {
        const QString typed = QString::fromUtf8(c.typed);
        SCOPED_TRACE(c.typed);
        // A fresh dialog for each case, so text, focus and the OK state start from nothing.
        fNewFolder dialog;
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        // An empty box with OK disabled: OK becomes enabled only after typing.
        EXPECT_TRUE(txtName(dialog)->text().isEmpty());
        EXPECT_TRUE(txtName(dialog)->hasFocus());
        EXPECT_FALSE(button(dialog, "cmdOK")->isEnabled());
        typeText(txtName(dialog), typed);
        EXPECT_TRUE(button(dialog, "cmdOK")->isEnabled());
        // The warning is scripted before the click, because the box appears during the click.
        if (c.refused)
            expectWarning(QStringLiteral("New folder '") + typed + QStringLiteral("' is impossible."));
        QTest::mouseClick(button(dialog, "cmdOK"), Qt::LeftButton);
        // A refused name leaves the dialog shown; an accepted one closes it.
        EXPECT_EQ(dialog.isVisible(), c.refused) << "a refused name keeps the dialog open";
        // NewFolder stays empty until a name is accepted.
        EXPECT_EQ(dialog.NewFolder(), c.refused ? QString() : typed);
        if (c.refused) {
            EXPECT_EQ(txtName(dialog)->text(), typed) << "the text stays for correction";
        }
        // Checked per case, so a warning expected but never shown is caught at its own case.
        EXPECT_TRUE(prompt().allAnswered());
    }
}

TEST_F(FolderNameDialogs, EnterPressesOkOnlyWhenItIsEnabled)
{
    fNewFolder dialog;
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // Return on an empty box must not close the dialog while OK is disabled.
    QTest::keyClick(txtName(dialog), Qt::Key_Return);
    EXPECT_TRUE(dialog.isVisible()) << "Enter with OK disabled does nothing";
    typeText(txtName(dialog), QStringLiteral("Reports"));
    QTest::keyClick(txtName(dialog), Qt::Key_Return);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.NewFolder(), QStringLiteral("Reports"));
}

// Text typed before Cancel is not given back: both dialogs answer an empty name.
TEST_F(FolderNameDialogs, CancelAnswersAnEmptyName)
{
    fNewFolder newFolder;
    fRename rename;
    rename.OldName(QStringLiteral("old.txt"));
    for (QDialog* dialog : {static_cast<QDialog*>(&newFolder), static_cast<QDialog*>(&rename)}) {
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
        retype(*dialog, QStringLiteral("typed"));
        QTest::mouseClick(button(*dialog, "cmdCancel"), Qt::LeftButton);
        EXPECT_FALSE(dialog->isVisible());
    }
    EXPECT_EQ(newFolder.NewFolder(), QString());
    EXPECT_EQ(rename.NewName(), QString());
}

// OK is enabled only while the text differs from the old name, and the comparison counts case.
// "report.txt" and "Report.TXT" enable it; typing "Report.txt" back disables it again.
TEST_F(FolderNameDialogs, RenameOkWaitsForADifferentNameAndCaseCounts)
{
    fRename dialog;
    dialog.OldName(QStringLiteral("Report.txt"));
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(txtName(dialog)->text(), QStringLiteral("Report.txt"));
    EXPECT_EQ(txtName(dialog)->selectedText(), QStringLiteral("Report.txt")) << "selected whole";
    EXPECT_TRUE(txtName(dialog)->hasFocus());
    EXPECT_FALSE(button(dialog, "cmdOK")->isEnabled());
    const struct {
        const char* typed;
        bool enabled;
    } steps[] = {{"Report.txt", false}, {"report.txt", true}, {"Report.TXT", true}, {"Report.txt", false}, {"Summary.txt", true}};
    for (const auto& s : steps) {
        retype(dialog, QString::fromLatin1(s.typed));
        EXPECT_EQ(button(dialog, "cmdOK")->isEnabled(), s.enabled) << s.typed;
    }
    // Scripted before Enter, since the warning appears while Enter is handled. The dialog then
    // stays open for a new name.
    expectWarning(QStringLiteral("Rename to 'a:b' is impossible."));
    retype(dialog, QStringLiteral("a:b"));
    QTest::keyClick(txtName(dialog), Qt::Key_Return);
    EXPECT_TRUE(dialog.isVisible());
    retype(dialog, QStringLiteral("report.txt"));
    QTest::keyClick(txtName(dialog), Qt::Key_Return);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.NewName(), QStringLiteral("report.txt"));
}

// The Modal question titled "New Folder" is answered by really showing the dialog. The steps type
// a refused name, click OK and take the warning, then retype and press Enter.
TEST_F(FolderNameDialogs, NewFolderByDialogMakesTheFolderTheUserTyped)
{
    QTemporaryDir dir;
    QString folder = dir.path();
    prompt().expect(QuestionKind::Modal, "New Folder", whenShown([](QDialog& dialog) {
        typeText(txtName(dialog), QStringLiteral("it's"));
        QTest::mouseClick(button(dialog, "cmdOK"), Qt::LeftButton);
        retype(dialog, QStringLiteral("Letters 2026"));
        QTest::keyClick(txtName(dialog), Qt::Key_Return);
    }));
    expectWarning(QStringLiteral("New folder 'it's' is impossible."));
    fNewFolder dialog;
    EXPECT_EQ(mmFileOper::NewFolderByDialog(folder, dialog), QStringLiteral("Letters 2026"));
    EXPECT_TRUE(QFileInfo(dir.path() + QStringLiteral("/Letters 2026")).isDir());
    // Only the accepted folder exists, so the refused name created nothing on disk.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList({"Letters 2026"}));
}

// The first rename is cancelled and must leave the file in place. The second, on a new dialog,
// renames it.
TEST_F(FolderNameDialogs, RenameByDialogRenamesTheItemAndCancelLeavesIt)
{
    QTemporaryDir dir;
    const QString oldPath = dir.path() + QStringLiteral("/draft.txt");
    QFile file(oldPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    prompt().expect(QuestionKind::Modal, "Rename", whenShown([](QDialog& dialog) {
        QTest::mouseClick(button(dialog, "cmdCancel"), Qt::LeftButton);
    }));
    fRename first;
    // Cancel gives an empty name and the old file still exists.
    EXPECT_EQ(mmFileOper::RenameByDialog(nullptr, first, oldPath), QString());
    EXPECT_TRUE(QFileInfo::exists(oldPath));

    prompt().expect(QuestionKind::Modal, "Rename", whenShown([](QDialog& dialog) {
        EXPECT_EQ(txtName(dialog)->text(), QStringLiteral("draft.txt"));
        typeText(txtName(dialog), QStringLiteral("final.txt"));   // replaces the selected name
        QTest::keyClick(txtName(dialog), Qt::Key_Return);
    }));
    fRename second;
    EXPECT_EQ(mmFileOper::RenameByDialog(nullptr, second, oldPath), QStringLiteral("final.txt"));
    EXPECT_FALSE(QFileInfo::exists(oldPath));
    EXPECT_TRUE(QFileInfo::exists(dir.path() + QStringLiteral("/final.txt")));
}
