#pragma once

#include "ftp/engine/FtpTypes.h"
#include "ftp/engine/mFTPMain.h"

#include <QString>

#include <functional>

class QCheckBox;
class QComboBox;
class QDialog;
class QLineEdit;
class QPushButton;
class QWidget;

// The account fields both connect dialogs share: the "Anonymous" box and its user name, and the
// rule that enables "&Connect".
namespace FtpAccountFields {

using mFTPMain::kAnonymousPassword;
using mFTPMain::kAnonymousUser;

// "Anonymous" set: the anonymous user and password, shown in clear; cleared: both emptied, masked.
void ApplyAnonymous(bool anonymous, QLineEdit* user, QLineEdit* password);
// A host of at least three dotted parts, or four when it starts with a number.
bool IsHostShape(const QString& host);
bool IsPositiveNumber(const QString& text);
bool IsAnonymousUser(const QString& user);

// The protocol box holds "FTP" and "SFTP", in this order.
FtpProtocol ProtocolOf(const QComboBox* box);
void ShowProtocol(QComboBox* box, FtpProtocol protocol);
// The port of a protocol when none is given: 21, 990 for implicit FTP over TLS, 22 for SFTP.
int DefaultPort(FtpProtocol protocol, FtpEncryption encryption = FtpEncryption::Plain);
// The encryption box holds the four choices in the order of FtpEncryption.
FtpEncryption EncryptionOf(const QComboBox* box);
void ShowEncryption(QComboBox* box, FtpEncryption encryption);
// The encryption chose: a port that held the other FTP choice's own follows.
void ApplyEncryption(FtpEncryption encryption, QLineEdit* port);
// The protocol and encryption boxes of a dialog: each choice applied as it is made (the port, the
// fields of the other protocol), then changed() runs.
struct ChoiceBoxes {
    QComboBox* protocol;
    QComboBox* encryption;
    QLineEdit* port;
    QWidget* ftpOnly;
    QWidget* sftpOnly;
};
void FollowChoices(QDialog* dialog, const ChoiceBoxes& boxes, const std::function<void()>& changed);
// The encryption as the site file keeps it, and back: a site saved before the choice existed
// has none and is plain; a name this version does not know requires TLS rather than risk a
// password in the clear.
QString EncryptionName(FtpEncryption encryption);
FtpEncryption EncryptionFromName(const QString& name);
// The protocol chose: a port that held the other protocol's own follows, and the fields of
// the other protocol are disabled.
void ApplyProtocol(FtpProtocol protocol, QLineEdit* port, QWidget* ftpOnly, QWidget* sftpOnly);

// What "&Connect" of either dialog puts into the settings record.
struct Connection {
    QString host;
    QString userName;
    QString password;
    QString remoteFolder;
    QString port;
    QString waitTime;
    bool passive = false;
    bool showHidden = false;
    FtpProtocol protocol = FtpProtocol::Ftp;
    QString keyFile;
    FtpEncryption encryption = FtpEncryption::Plain;
};
void StoreSettings(const Connection& connection);
// Shows a connect dialog as a modal window through the prompt service; true unless "&Connect"
// accepted it.
bool ShowModal(QDialog* dialog);

} // namespace FtpAccountFields
