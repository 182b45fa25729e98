/*
 * A modal list of connected drives for the user to pick one to disconnect. The first row starts
 * current, and OK or a double-click accepts. Choose returns the current row index only when the
 * dialog was accepted and a row is current, so an empty list or Cancel gives nothing.
 */
#include "app/fDisconnectDrive.h"

#include "common/ui/mmWindow.h"
#include "platform/prompt/Prompt.h"

#include "ui_fDisconnectDrive.h"

#include <QPushButton>

fDisconnectDrive::fDisconnectDrive(const QStringList& drives, QWidget* parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::fDisconnectDrive>())
{
    ui->setupUi(this);
    ui->lstDrives->addItems(drives);
    // On an empty list no row exists, so the current row stays -1.
    ui->lstDrives->setCurrentRow(0);
    connect(ui->cmdOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->lstDrives, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
}

fDisconnectDrive::~fDisconnectDrive() = default;

int fDisconnectDrive::Chosen() const
{
    return ui->lstDrives->currentRow();
}

std::optional<int> fDisconnectDrive::Choose(QWidget* parent, const QStringList& drives)
{
    fDisconnectDrive dialog(drives, parent);
    dialog.adjustSize();
    mmWindow::CenterOnOwner(&dialog, parent);
    // A rejected dialog or a current row below zero both give nullopt.
    if (platform::ShowModal(&dialog, dialog.windowTitle(), [&dialog] { return dialog.exec(); }) != QDialog::Accepted
        || dialog.Chosen() < 0)
        return std::nullopt;
    return dialog.Chosen();
}
