#pragma once

#include <QDialog>

#include <memory>
#include <optional>

namespace Ui {
class fDisconnectDrive;
}

// Lets the user pick the connected network drive to disconnect.
class fDisconnectDrive : public QDialog {
    Q_OBJECT

public:
    explicit fDisconnectDrive(const QStringList& drives, QWidget* parent = nullptr);
    ~fDisconnectDrive() override;

    int Chosen() const;
    // Shows the list modal; the index of the chosen drive, nothing when cancelled.
    static std::optional<int> Choose(QWidget* parent, const QStringList& drives);

private:
    std::unique_ptr<Ui::fDisconnectDrive> ui;
};
