#pragma once

#include <QByteArray>
#include <QSet>
#include <QString>

#include <zip.h>

namespace arckit {

// Traditional PKWARE encryption, the one every unzip reads. libzip 1.7 only writes AES, so the
// member is deflated and encrypted here into a scratch file that libzip copies as it
// is; markEncrypted then sets the members' "encrypted" flag in the written archive.
//
// A source for the file's data; null (with the reason in zip's error) when the file cannot be read.
zip_source_t* zipCryptoSource(zip_t* zip, const QString& path, int level, const QByteArray& password);

// Sets the "encrypted" flag of the named members in the central directory and the local headers.
bool markEncrypted(const QString& archive, const QSet<QByteArray>& members);

} // namespace arckit
