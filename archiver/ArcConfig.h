#pragma once

#include <QDialog>

#include <memory>

class QCheckBox;

// The archiver's own settings window. The program's configuration dialog has the same name, so
// this one lives in the component's namespace.
namespace arcvault {

namespace Ui {
class fConfig;
}

// "Archiver Configuration": which of the packers and unpackers the user allows. A kind whose
// library is missing cannot be chosen, and OK clears its bit.
class fConfig : public QDialog {
    Q_OBJECT
public:
    explicit fConfig(QWidget* parent = nullptr);
    ~fConfig() override;

    // Shows the window modally through the prompt service; returns when it is closed.
    int ShowModal();

private:
    struct Box;
    QList<Box> boxes() const;
    void cmdOK_Click();
    void cmdCancel_Click();

    std::unique_ptr<Ui::fConfig> ui;
};

} // namespace arcvault
