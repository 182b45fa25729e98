#include "app/fMain.h"
#include "app/mStartup.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>

// The program body's entries, looked up by the launcher once the components are there.
extern "C" __attribute__((visibility("default"))) void DuopaneStart()
{
    mStartup::Start();
}

// Addresses a start of the program asked for, this one's or a later one's; false when there is no
// main window to open them in any more. They are opened after the caller got its answer.
extern "C" __attribute__((visibility("default"))) bool DuopaneOpen(const QStringList& addresses)
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        QPointer<fMain> window = qobject_cast<fMain*>(w);
        if (window && window->isVisible()) {
            QTimer::singleShot(0, window, [window, addresses] { window->OpenAddresses(addresses); });
            return true;
        }
    }
    return false;
}
