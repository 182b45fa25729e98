#pragma once

#include <QString>

class QWidget;

// The font name the host hands the panels (SetFontColor), shared by every panel of the process: the
// new folder and rename dialogs and the Select Folder menu take it.
class cDialogFont {
public:
    static QString Name();
    static void SetName(const QString& fontName);
    // Every control of the window whose font has a name and a size takes the dialog font's name;
    // nothing changes while no name is set.
    static void ApplyTo(QWidget* window);
};
