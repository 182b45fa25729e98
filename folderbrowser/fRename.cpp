/*
 * Builds the Rename dialog on a cNameEntry that handles the name box and its buttons; OldName sets
 * the starting text and NewName reports the accepted name.
 */
#include "folderbrowser/fRename.h"

#include "folderbrowser/cNameEntry.h"
#include "ui_fRename.h"

fRename::fRename(QWidget* parent)
    : CentredDialog(parent)
    , ui(std::make_unique<Ui::fRename>())
{
    ui->setupUi(this);
    m_entry = new cNameEntry(this, ui->txtName, ui->cmdOK, ui->cmdCancel, QStringLiteral("Rename to "),
                             [this](const QString& text) { return text != m_oldName; });
}

fRename::~fRename() = default;

void fRename::OldName(const QString& name)
{
    m_oldName = name;
    ui->txtName->setText(name);
    ui->txtName->selectAll();
    m_entry->Refresh();
}

QString fRename::NewName() const
{
    return m_entry->Accepted();
}
