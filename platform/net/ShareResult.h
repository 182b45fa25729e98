#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace platform::net {

// How a run of a share tool (gio, umount) ended.
struct ShareResult {
    bool ok = false;
    QString output;     // what the tool said: its error when it failed; empty when the user cancelled
};

// Asks the user a question the mount asks (user, domain, password); nothing cancels the mount.
using AskCredential = std::function<std::optional<QString>(const QString& question, bool secret)>;

} // namespace platform::net
