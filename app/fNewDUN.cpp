/*
 * Asks for the name and kind of a new connection profile and creates it. The constructor ties the
 * name box to validate(), which enables OK only while IsValidProfileName accepts the name against
 * the names already taken. CreateProfile shows the dialog modally and, after OK, reads Name() and
 * Kind() from it and passes them to AddProfile, warning when that fails.
 */
#include "app/fNewDUN.h"

#include "common/ui/mmWindow.h"
#include "platform/prompt/Prompt.h"
#include "platform/prompt/SystemMessageBox.h"

#include "ui_fNewDUN.h"

#include <QPushButton>

fNewDUN::fNewDUN(const QStringList& takenNames, QWidget* parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::fNewDUN>())
    , m_taken(takenNames)
{
    ui->setupUi(this);
    connect(ui->txtName, &QLineEdit::textChanged, this, &fNewDUN::validate);
    connect(ui->cmdOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Validating once here makes OK's state match the starting text before any typing.
    validate();
}

fNewDUN::~fNewDUN() = default;

QString fNewDUN::Name() const
{
    return ui->txtName->text();
}

platform::net::ProfileKind fNewDUN::Kind() const
{
    static const platform::net::ProfileKind kinds[] = {platform::net::ProfileKind::Wired, platform::net::ProfileKind::WiFi,
                                                       platform::net::ProfileKind::MobileBroadband};
    // The combo rows map to Wired, WiFi and MobileBroadband in that order; qBound turns no
    // selection (-1) or any extra row into a valid index, so -1 gives Wired.
    return kinds[qBound(0, ui->cmbKind->currentIndex(), 2)];
}

void fNewDUN::validate()
{
    ui->cmdOK->setEnabled(platform::net::IsValidProfileName(Name(), m_taken));
}

void fNewDUN::CreateProfile(QWidget* parent, const QStringList& takenNames)
{
    fNewDUN dialog(takenNames, parent);
    dialog.adjustSize();
    mmWindow::CenterOnScreen(&dialog);
    // Only Accepted goes on; Cancel or closing the window creates nothing. The dialog is still
    // alive after exec, so its fields can be read below.
    if (platform::ShowModal(&dialog, dialog.windowTitle(), [&dialog] { return dialog.exec(); }) != QDialog::Accepted)
        return;
    const platform::net::NmResult made = platform::net::AddProfile(dialog.Name(), dialog.Kind());
    if (!made.ok)
        platform::SystemMessageBox(QStringLiteral("The connection '%1' could not be made: %2").arg(dialog.Name(), made.error),
                                   QStringLiteral("Dialup"), platform::MB_OK | platform::MB_ICONWARNING);
}
