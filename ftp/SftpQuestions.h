#pragma once

#include "ftp/engine/SftpTypes.h"

#include <QString>

#include <optional>

class QObject;
class SftpSiteSession;

// The questions an SFTP log-on asks the user, through the prompt service.
namespace SftpQuestions {

// A host key known_hosts does not hold: true only for "&Yes".
bool AcceptHostKey(const SftpHostKey& key);
// The passphrase of a key file, or nothing when the user declined.
std::optional<QString> Passphrase(const QString& keyFile, int attempt);
std::optional<QString> Password(const QString& user, const QString& host);
// Asks the session's questions as they come, each once the engine's call returned, and gives
// the answers back; context is the window, whose end ends the asking.
void Connect(SftpSiteSession& session, QObject* context);

} // namespace SftpQuestions
