#pragma once

#include "platform/net/NetworkManager.h"

#include <QDialog>

#include <memory>

namespace Ui {
class fNewDUN;
}

// Asks the name and kind of a new connection profile, for desktops without a connection editor.
// OK is offered only for a name no other profile has.
class fNewDUN : public QDialog {
    Q_OBJECT

public:
    fNewDUN(const QStringList& takenNames, QWidget* parent = nullptr);
    ~fNewDUN() override;

    QString Name() const;
    platform::net::ProfileKind Kind() const;

    // Shows the dialog modal and makes the profile the user asked for; a failure is told.
    static void CreateProfile(QWidget* parent, const QStringList& takenNames);

private:
    void validate();

    std::unique_ptr<Ui::fNewDUN> ui;
    QStringList m_taken;
};
