#pragma once

#include <QDialog>

#include <memory>

class BrivoFolderBrowser;

namespace Ui {
class fSelect;
}

// "Select File or Folder": a folder browser panel in which the user selects the files and folders
// to pack. FileList names the selected items that exist, relative to Folder.
class fSelect : public QDialog {
    Q_OBJECT
public:
    // folder: where the panel starts; the home folder when empty.
    explicit fSelect(const QString& folder = {}, QWidget* parent = nullptr, const QString& fontName = {},
        quint32 fontHandle = 0);
    ~fSelect() override;

    QString Folder() const { return m_folder; }
    // Sends the panel to another folder.
    void SetFolder(const QString& folder);
    // The selected names that exist, each followed by CR LF.
    QString FileList() const { return m_fileList; }
    // True unless the user closed the picker with OK.
    bool Canceled() const { return m_canceled; }
    // Shows the picker modally through the prompt service; returns when it is closed.
    int ShowModal();

    BrivoFolderBrowser* browser() const;

    void done(int result) override;

private:
    void onNotifyURL(const QString& url);
    void onNotifySelection(int count);
    void updateOK();
    void cmdOk_Click();
    // Tracking off, the panel terminated.
    void closePanel();

    std::unique_ptr<Ui::fSelect> ui;
    QString m_folder;
    QString m_fileList;
    bool m_canceled = true;
    bool m_tracking = true;
};
