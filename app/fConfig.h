#pragma once

#include <QDialog>

#include <functional>

struct AppSettingsRecord;
#include <memory>

// The mail library has a settings window of the same name; the namespace keeps the two apart
// inside one process.
namespace app {

namespace Ui {
class fConfig;
}

// What the "Tool" tab's buttons open. An empty entry leaves its button disabled.
struct ConfigTools {
    std::function<void()> archiver;
    std::function<void()> mail;
    std::function<void()> ftp;
};

// The program's settings dialog: the panels' font and colours, the shell's folder options, the
// user menu's link folder, the settings windows of the archiver, mail and FTP libraries, the
// dial-up accounts and the network status. Its choices reach the settings only through "&Ok".
class fConfig : public QDialog {
    Q_OBJECT

public:
    enum Tab { ToolTab = 0, PanelTab = 1, FolderTab = 2, UserMenuTab = 3, NetworkTab = 4 };

    explicit fConfig(ConfigTools tools, QWidget* parent = nullptr);
    ~fConfig() override;

    // True once the dialog was closed with "&Ok".
    bool IsChanged() const { return m_changed; }
    void SetTab(int tab);
    // Modal, centred over its parent, through the prompt service; returns the dialog's result.
    int ShowModal();

protected:
    bool event(QEvent* event) override;

private:
    void Form_Load();
    void showSample();
    void showLinkFolder();
    void pickColour();
    void pickFont();
    void oneClickClicked();
    void commitAndClose();
    void saveMachineDefaults();
    // The dialog's choices (font, colours, folder options) put into a settings record.
    void takeChoices(AppSettingsRecord& s) const;
    void createShortcut();
    void tabSelected(int tab);

    std::unique_ptr<Ui::fConfig> ui;
    ConfigTools m_tools;
    bool m_changed = false;
};

} // namespace app
