#pragma once

#include "platform/net/NetworkManager.h"

#include <QDialog>

#include <memory>

class QPushButton;

namespace Ui {
class fDUN;
}

// "Dial-Up Networking Accounts": lists the system's connection profiles and creates, renames,
// edits, deletes and connects them. Buttons that need a profile are offered only while one is
// selected and NetworkManager runs.
class fDUN : public QDialog {
    Q_OBJECT

public:
    explicit fDUN(QWidget* parent = nullptr);
    ~fDUN() override;

    // The configuration dialog shows the window without its Connect button.
    void SetConnectVisible(bool visible);
    // Shows the window modal and returns when it has closed.
    static void Show(QWidget* parent, bool withConnect = true);

    // The buttons cmdDUN(0..3).
    QPushButton* cmdDUN(int index) const;

private:
    void ListEntries();
    void UpdateButtons();
    // Runs one of New, Delete, Rename, Property, then lists the profiles again.
    void runEntryCommand(int index);
    void newEntry();
    void deleteEntry();
    void renameEntry();
    void editEntry();
    void connectEntry();
    // The selected profile; nullptr when none is selected.
    const platform::net::ConnectionProfile* selected() const;
    QStringList names() const;

    std::unique_ptr<Ui::fDUN> ui;
    QList<platform::net::ConnectionProfile> m_profiles;
};
