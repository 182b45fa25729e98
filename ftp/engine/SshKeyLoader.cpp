#include "ftp/engine/SshKeyLoader.h"

#include "platform/core/OffThread.h"

#include <QFile>
#include <QFileInfo>

SshKeyLoader::SshKeyLoader(QObject* parent) : QObject(parent) {}

// A key on a dead mount holds nothing but the thread that waits for it.
void SshKeyLoader::Load(const QString& path, const QString& passphrase)
{
    platform::RunOffThread<Loaded>(this, [path, passphrase] { return load(path, passphrase); },
                                   [this, request = ++m_request](Loaded loaded) {
                                       if (request == m_request)
                                           emit Finished(loaded);
                                   });
}

void SshKeyLoader::Look(const QString& path)
{
    platform::RunOffThread<Found>(this, [path] { return look(path); }, [this, request = ++m_request](Found found) {
        if (request == m_request)
            emit Looked(found);
    });
}

SshKeyLoader::Found SshKeyLoader::look(const QString& path)
{
    Found found;
    ssh_key key = nullptr;
    if (ssh_pki_import_pubkey_file(QFile::encodeName(path + QStringLiteral(".pub")).constData(), &key) == SSH_OK)
        found.publicKey = Key(key, ssh_key_free);
    found.present = QFileInfo::exists(path);
    return found;
}

SshKeyLoader::Loaded SshKeyLoader::load(const QString& path, const QString& passphrase)
{
    Loaded loaded;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > 1024 * 1024)
        return loaded;
    const QByteArray text = file.readAll();
    loaded.readable = text.contains("PRIVATE KEY-----");
    loaded.encrypted = isEncrypted(text);
    if (!loaded.readable || (loaded.encrypted && passphrase.isEmpty()))
        return loaded;
    ssh_key key = nullptr;
    const QByteArray secret = passphrase.toUtf8();
    if (ssh_pki_import_privkey_base64(text.constData(), secret.isEmpty() ? nullptr : secret.constData(), nullptr,
                                      nullptr, &key) == SSH_OK)
        loaded.key = Key(key, ssh_key_free);
    return loaded;
}

// PEM keys say "ENCRYPTED" in their header; OpenSSH's own format names its cipher right after
// the magic "openssh-key-v1", "none" when the key is in clear.
bool SshKeyLoader::isEncrypted(const QByteArray& text)
{
    if (text.contains("ENCRYPTED"))
        return true;
    const QByteArray begin = "-----BEGIN OPENSSH PRIVATE KEY-----";
    const qsizetype from = text.indexOf(begin);
    const qsizetype to = text.indexOf("-----END", from + 1);
    if (from < 0 || to < 0)
        return false;
    QByteArray body = text.mid(from + begin.size(), to - from - begin.size());
    body.replace('\n', "").replace('\r', "");
    const QByteArray decoded = QByteArray::fromBase64(body);
    const QByteArray magic("openssh-key-v1\0", 15);
    if (!decoded.startsWith(magic) || decoded.size() < magic.size() + 4)
        return false;
    const uchar* p = reinterpret_cast<const uchar*>(decoded.constData()) + magic.size();
    const quint32 length = (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | p[3];
    return decoded.mid(magic.size() + 4, qsizetype(length)) != "none";
}
