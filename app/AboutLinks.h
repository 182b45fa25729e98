#pragma once

#include <QString>

#include <functional>

// What the link labels of the about windows do in the main window.
struct AboutLinks {
    std::function<void(const QString&)> navigate;   // the active panel shows an address or a file
    std::function<void()> reportBug;                // the bug report mail
};
