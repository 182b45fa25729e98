#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class fOrgFavorites;
}

// Keeps the Favorites folder in order: new folders, renaming, moving into a folder, deleting to the
// Trash. Everything stays inside the Favorites folder.
class fOrgFavorites : public QDialog {
public:
    // Shows the dialog until the user closes it; nothing happens without a Favorites folder.
    static void OrganizeFavorites(QWidget* owner);

    explicit fOrgFavorites(QWidget* owner = nullptr);
    ~fOrgFavorites() override;

private:
    void cmdNewFolder_Click();
    void cmdRename_Click();
    void cmdMove_Click();
    void cmdDelete_Click();
    // The item chosen in the tree; "" for none or the Favorites folder itself.
    QString selectedItem() const;
    void refresh(const QString& selectPath);
    void updateCommands();

    std::unique_ptr<Ui::fOrgFavorites> ui;
};
