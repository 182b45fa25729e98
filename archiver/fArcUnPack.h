#pragma once

#include <QDialog>

#include <memory>

class BrivoFolderTreeView;

namespace Ui {
class fArcUnPack;
}

// "Extract Files": the target folder from a folder tree, typed, or one used before; which members (the selection, all of them
// or a pattern), with or without their folders, then the extraction of the archiver's current
// archive by the driver of its current kind. The dialog closes after the run, failed or not.
class fArcUnPack : public QDialog {
    Q_OBJECT
public:
    // Takes the archiver's current archive and kind as they are now: set them first.
    explicit fArcUnPack(QWidget* parent = nullptr);
    ~fArcUnPack() override;

    // The initial target folder: the tree selects it.
    void SetFolder(const QString& folder);
    // The selection list (names relative to the archive root, each + CR LF). An empty one leaves
    // "&All files" as the only choice besides a pattern.
    void SetFiles(const QString& list);
    // The archiver's current folder: the target last chosen in the tree.
    QString GetFolder() const;
    // Shows the dialog modally through the prompt service; returns when it is closed.
    int ShowModal();

    // The extraction command for the options as they stand.
    QString Command() const;
    // The file list argument: "@" + a new list file of the selection, "*.*" or the pattern.
    QString FileListArgument() const;

    BrivoFolderTreeView* tree() const;

    void done(int result) override;

private:
    void onTreeSelectionChanged();
    void adoptFolder(const QString& folder);
    void showFolder(const QString& folder);
    void onFolderEdited(const QString& text);
    void takeTypedFolder();
    void cmdNewFolder_Click();
    void cmdOK_Click();
    // Ends the tree's watch of the folders it shows.
    void closeTree();

    std::unique_ptr<Ui::fArcUnPack> ui;
};
