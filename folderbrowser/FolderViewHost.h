#pragma once

class QWidget;

namespace platform {
class ShellFolderView;
}

// What the folder view's behaviour needs of its panel.
class FolderViewHost {
public:
    virtual ~FolderViewHost() = default;

    virtual QWidget* hostWidget() = 0;
    virtual platform::ShellFolderView* folderView() const = 0;
    virtual int OpenOneClick() const = 0;
    // Opens a row's item; true when it was handled.
    virtual bool OpenItem(int row) = 0;
    // Goes one level up; true when it did something.
    virtual bool GoUpFromView() = 0;
    virtual void RenameItem(int row) = 0;
    virtual void NewFolderHere() = 0;
    virtual void ChooseViewStyle(int style) = 0;
    virtual void ThisGotFocus() = 0;
    virtual void FireStatus() = 0;
    virtual void ShellNotify() = 0;
    virtual void Refresh() = 0;
    // Esc: stops reading the folder; true when it was being read.
    virtual bool StopReading() = 0;
};
