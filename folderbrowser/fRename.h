#pragma once

#include "common/ui/CentredDialog.h"

#include <memory>

namespace Ui {
class fRename;
}
class cNameEntry;

// Asks the new name of an item for the shell's rename operation.
class fRename : public CentredDialog<mmFileOper::RenameDialog> {
public:
    explicit fRename(QWidget* parent = nullptr);
    ~fRename() override;

    // The name to start from: shown selected whole; OK stays disabled until the text differs from it
    // (a change of letter case counts).
    void OldName(const QString& name) override;
    // The accepted name; empty when the dialog was cancelled.
    QString NewName() const override;

private:
    std::unique_ptr<Ui::fRename> ui;
    cNameEntry* m_entry;
    QString m_oldName;
};
