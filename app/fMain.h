#pragma once

#include <QMainWindow>
#include <QTimer>

#include <memory>

namespace Ui {
class fMain;
}

// The program's main window. Closing it runs the shutdown sequence.
class fMain : public QMainWindow {
    Q_OBJECT

public:
    explicit fMain(QWidget* parent = nullptr);
    ~fMain() override;

    // Puts the window's panels, state and bounds into the settings record and writes it to the
    // user's and the machine's hive. A minimized or maximized window is restored to normal after
    // the user's hive has its state, so the machine's copy stores a normal window.
    void SaveSettings();

    QTimer tmrCheckMail;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void Form_Load();
    void shutdown();
    void recordWindow();
    // The folder to remember for a panel (0 left, 1 right), empty when it shows no real folder.
    QString panelFolderToSave(int index) const;

    std::unique_ptr<Ui::fMain> ui;
    QString m_panelFolder[2];
    bool m_loaded = false;
    bool m_shutDown = false;
};
