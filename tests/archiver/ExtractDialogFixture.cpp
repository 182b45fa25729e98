/*
 * Drives the extraction dialog the way the browser would. SetUp gives the session a temp folder
 * inside the fixture, and open fills the session and shows a non-modal dialog on a target folder
 * and a selection. choose and pressOK then click its controls. TearDown destroys the dialog,
 * checks that every scripted prompt was answered, and resets the session.
 */
#include "tests/archiver/ExtractDialogFixture.h"

#include "tests/support/ScriptedPrompt.h"
#include "tests/support/WaitUntil.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <sys/mount.h>

namespace duopane::test {

void ExtractDialogFixture::SetUp()
{
    ArchiveFixture::SetUp();
    QDir().mkpath(path(QStringLiteral("temp")));
    // Kept with a trailing slash, the form the session holds folders in.
    session.tempFolder = path(QStringLiteral("temp/"));
}

void ExtractDialogFixture::TearDown()
{
    // The dialog goes first, before the prompt check and the session reset.
    dialog.reset();
    EXPECT_TRUE(prompt().allAnswered());
    // A default session, so the next test starts with nothing from this one.
    session = cArchiveSession();
    ArchiveFixture::TearDown();
}

fArcUnPack& ExtractDialogFixture::open(const QString& archive, qint32 kind, const QString& target,
    const QString& selection)
{
    session.archive = archive;
    session.kind = kind;
    // The target folder exists before the dialog is handed it.
    QDir().mkpath(target);
    dialog = std::make_unique<fArcUnPack>(session);
    dialog->SetFolder(target);
    dialog->SetFiles(selection);
    dialog->show();
    return *dialog;
}

void ExtractDialogFixture::choose(int extract, bool useFolderNames, bool yesToAll, const QString& pattern)
{
    control<QRadioButton>(QStringLiteral("optExtract_%1").arg(extract))->click();
    // The pattern is typed only when given, so an empty pattern leaves the field as the dialog set
    // it.
    if (!pattern.isEmpty())
        control<QLineEdit>(QStringLiteral("txtExtension"))->setText(pattern);
    control<QCheckBox>(QStringLiteral("chkOpt_1"))->setChecked(useFolderNames);
    control<QCheckBox>(QStringLiteral("chkOpt_0"))->setChecked(yesToAll);
}

void ExtractDialogFixture::pressOK()
{
    auto* ok = control<QPushButton>(QStringLiteral("cmdOK"));
    ASSERT_TRUE(ok->isEnabled());
    ok->click();
    // The dialog hides itself when the extraction has ended, so waiting for that covers the
    // worker's run.
    EXPECT_TRUE(waitUntil([this] { return !dialog->isVisible(); }));
}

bool ExtractDialogFixture::makeReadOnly(const QString& relative, QString* reason)
{
    const QByteArray full = QFile::encodeName(path(relative));
    // Remounts a tmpfs mount point read-only, which needs the folder to be such a mount and the
    // right privileges. On refusal the errno text becomes the reason.
    if (::mount("none", full.constData(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
        *reason = QStringLiteral("remounting read-only was refused: %1").arg(QString::fromLocal8Bit(strerror(errno)));
        return false;
    }
    return true;
}

} // namespace duopane::test
