#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class fAddFavorite;
}

// Adds the panel's current place to the Favorites: the user picks the name and the folder inside
// the Favorites folder, and an Internet shortcut to the address is written there.
class fAddFavorite : public QDialog {
public:
    // Shows the dialog; the path of the shortcut written, "" when cancelled (nothing is written) or
    // when the shortcut could not be written. address: a folder path or a web address.
    static QString AddFavorite(QWidget* owner, const QString& title, const QString& address);

    fAddFavorite(QWidget* owner, const QString& title, const QString& address);
    ~fAddFavorite() override;

    // The shortcut file the user chose, once OK was accepted.
    QString ShortcutPath() const { return m_shortcutPath; }

private:
    void cmdOK_Click();
    void cmdNewFolder_Click();
    QString chosenFolder() const;

    std::unique_ptr<Ui::fAddFavorite> ui;
    QString m_shortcutPath;
};
