/*
 * Builds the New Folder dialog on a cNameEntry that handles the name box with its OK and Cancel
 * buttons, and reports the accepted name through NewFolder.
 */
#include "folderbrowser/fNewFolder.h"

#include "folderbrowser/cNameEntry.h"
#include "ui_fNewFolder.h"

fNewFolder::fNewFolder(QWidget* parent, const QString& componentTitle)
    : CentredDialog(parent)
    , ui(std::make_unique<Ui::fNewFolder>())
{
    ui->setupUi(this);
    ui->txtName->clear();
    m_entry = new cNameEntry(this, ui->txtName, ui->cmdOK, ui->cmdCancel, QStringLiteral("New folder "),
                             [](const QString& text) { return !text.isEmpty(); });
    m_entry->SetWarningTitle(componentTitle);
}

fNewFolder::~fNewFolder() = default;

QString fNewFolder::NewFolder() const
{
    return m_entry->Accepted();
}
