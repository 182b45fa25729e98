#pragma once

#include "app/AboutLinks.h"

#include <QDialog>

#include <memory>

namespace Ui {
class fAboutPlugIn;
}

// The libraries the program is built on, with links to their pages and licence texts.
class fAboutPlugIn : public QDialog {
    Q_OBJECT

public:
    // licenceFolder: where the licence texts are, with a trailing separator.
    fAboutPlugIn(AboutLinks links, const QString& licenceFolder, QWidget* parent = nullptr);
    ~fAboutPlugIn() override;

    // Opens the window over the main window without blocking it; it deletes itself when closed.
    static fAboutPlugIn* Show(QWidget* mainWindow, AboutLinks links);

private:
    void openLink(int index);

    std::unique_ptr<Ui::fAboutPlugIn> ui;
    AboutLinks m_links;
    QString m_licenceFolder;
};
