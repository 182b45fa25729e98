#pragma once

#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QString>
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

} // namespace duopane::test
