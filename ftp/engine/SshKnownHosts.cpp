#include "ftp/engine/SshKnownHosts.h"


SshKnownHosts::Verdict SshKnownHosts::Check(ssh_session session)
{
    switch (ssh_session_is_known_server(session)) {
    case SSH_KNOWN_HOSTS_OK:
        return Verdict::Known;
    // Another key of the same type, or only keys of other types while this one is new to us:
    // OpenSSH refuses both rather than trust a key that may be an impostor's.
    case SSH_KNOWN_HOSTS_CHANGED:
    case SSH_KNOWN_HOSTS_OTHER:
        return Verdict::Changed;
    default:
        return Verdict::Unknown;
    }
}

SftpHostKey SshKnownHosts::Describe(ssh_session session, const QString& host, quint16 port)
{
    SftpHostKey described;
    described.host = host;
    described.port = port;
    ssh_key key = nullptr;
    if (ssh_get_server_publickey(session, &key) != SSH_OK)
        return described;
    described.type = QString::fromLatin1(ssh_key_type_to_char(ssh_key_type(key)));
    unsigned char* hash = nullptr;
    size_t length = 0;
    if (ssh_get_publickey_hash(key, SSH_PUBLICKEY_HASH_SHA256, &hash, &length) == SSH_OK) {
        // "SHA256:" + Base64 without padding, as ssh and ssh-keygen -l print it.
        char* text = ssh_get_fingerprint_hash(SSH_PUBLICKEY_HASH_SHA256, hash, length);
        described.fingerprint = QString::fromLatin1(text);
        ssh_string_free_char(text);
        ssh_clean_pubkey_hash(&hash);
    }
    ssh_key_free(key);
    return described;
}

QByteArray SshKnownHosts::Entry(ssh_session session)
{
    char* entry = nullptr;
    if (ssh_session_export_known_hosts_entry(session, &entry) != SSH_OK || !entry)
        return {};
    const QByteArray line(entry);
    ssh_string_free_char(entry);
    return line;
}
