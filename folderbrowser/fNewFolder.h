#pragma once

#include "common/ui/CentredDialog.h"

#include <memory>

namespace Ui {
class fNewFolder;
}
class cNameEntry;

// Asks the name of a new folder for the shell's new folder operation. Another component that
// carries the dialog gives its own title to the warning box.
class fNewFolder : public CentredDialog<mmFileOper::NewFolderDialog> {
public:
    explicit fNewFolder(QWidget* parent = nullptr, const QString& componentTitle = QStringLiteral("Folvane"));
    ~fNewFolder() override;

    // The accepted name; empty when the dialog was cancelled.
    QString NewFolder() const override;

private:
    std::unique_ptr<Ui::fNewFolder> ui;
    cNameEntry* m_entry;
};
