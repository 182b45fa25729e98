#pragma once

#include "ftp/engine/SftpTypes.h"

#include "common/Result.h"

#include <QString>

// What the SFTP engine reports, in the FTP window's words: its errors, the log-on's stages and
// the questions about host keys. Made here and nowhere else.
namespace SftpTexts {

// The error of an operation, one line; empty for Cancelled (the user knows).
QString Error(const common::Error& error);
QString Stage(SftpStage stage, const QString& detail);
// The question for a host key known_hosts does not hold, with its fingerprint as ssh shows it.
QString HostKeyQuestion(const SftpHostKey& key);
QString PassphraseQuestion(const QString& keyFile, int attempt);
QString PasswordQuestion(const QString& user, const QString& host);

} // namespace SftpTexts
