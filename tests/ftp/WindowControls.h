#pragma once

#include "platform/prompt/Prompt.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <QTreeWidget>
#include <QWidget>

namespace duopane::test {

// A named control of a window or dialog.
template <typename T>
T* control(QWidget* window, const char* name)
{
    return window->findChild<T*>(QString::fromLatin1(name));
}

// Saves what the user would see; the screenshots go to the build folder.
inline void screenshot(QWidget* window, const QString& name)
{
    QDir().mkpath(buildDir() + "/screenshots");
    window->grab().save(buildDir() + "/screenshots/" + name);
}

// A question saved as the running program's message box shows it.
inline void screenshotQuestion(const platform::Question& q, const QString& name)
{
    QMessageBox box;
    box.setWindowTitle(q.title);
    box.setText(QString(q.text).replace("\r\n", "\n"));
    for (const QString& caption : q.buttons) {
        if (!caption.isEmpty())
            box.addButton(caption, QMessageBox::ActionRole);
    }
    box.show();
    screenshot(&box, name);
}

// The names shown in a window's remote list ("LV1"), top to bottom.
inline QStringList listNames(QWidget* window)
{
    QStringList names;
    auto* list = control<QTreeWidget>(window, "LV1");
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        names.append(list->topLevelItem(i)->text(0));
    return names;
}

} // namespace duopane::test
