#pragma once

#include <QString>

class BrivoFolderBrowser;

// Shows a folder in a panel with one of its items selected: at once when the panel is there
// already, otherwise once the panel has arrived and listed the folder (which it does from the
// event loop). The keyboard goes to the panel's folder view.
class cPanelReveal {
public:
    // folder with its trailing "/".
    static void Reveal(BrivoFolderBrowser* panel, const QString& folder, const QString& name);

private:
    static void selectWhenListed(BrivoFolderBrowser* panel, const QString& name);
    static void select(BrivoFolderBrowser* panel, const QString& name);
};
