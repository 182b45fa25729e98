/*
 * Helpers that keep the connect dialogs' account fields consistent: the anonymous login, the host
 * and port checks, and the protocol and encryption boxes. A protocol or encryption choice rewrites
 * the port only when it still holds the default of the choice left behind. FollowChoices wires the
 * boxes so each change runs ApplyProtocol and ApplyEncryption before the dialog's own callback.
 * StoreSettings then copies the chosen connection into the shared settings record.
 */
#include "ftp/FtpAccountFields.h"

#include "ftp/FtpSettings.h"
#include "platform/prompt/Prompt.h"

#include <QComboBox>
#include <QDialog>

#include <QLineEdit>
#include <QStringList>

#include <algorithm>
#include <iterator>

namespace FtpAccountFields {

void ApplyAnonymous(bool anonymous, QLineEdit* user, QLineEdit* password)
{
    if (anonymous) {
        user->setText(kAnonymousUser);
        password->setText(kAnonymousPassword);
        password->setEchoMode(QLineEdit::Normal);
        return;
    }
    // A user name typed by hand survives unticking; only the anonymous one is removed, while the
    // password is always emptied.
    if (IsAnonymousUser(user->text()))
        user->clear();
    password->clear();
    password->setEchoMode(QLineEdit::Password);
}

bool IsHostShape(const QString& host)
{
    if (host.isEmpty())
        return false;
    const QStringList parts = host.split(QLatin1Char('.'));
    bool numeric = false;
    parts.first().toInt(&numeric);
    return parts.size() >= (numeric ? 4 : 3);
}

bool IsPositiveNumber(const QString& text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok && value > 0;
}

bool IsAnonymousUser(const QString& user)
{
    return user.compare(kAnonymousUser, Qt::CaseInsensitive) == 0;
}

FtpProtocol ProtocolOf(const QComboBox* box)
{
    // Any index other than 1, including -1 for an empty box, reads as FTP.
    return box->currentIndex() == 1 ? FtpProtocol::Sftp : FtpProtocol::Ftp;
}

void ShowProtocol(QComboBox* box, FtpProtocol protocol)
{
    box->setCurrentIndex(protocol == FtpProtocol::Sftp ? 1 : 0);
}

int DefaultPort(FtpProtocol protocol, FtpEncryption encryption)
{
    if (protocol == FtpProtocol::Sftp)
        return 22;
    return encryption == FtpEncryption::RequireImplicit ? 990 : 21;
}

FtpEncryption EncryptionOf(const QComboBox* box)
{
    // Clamping maps an empty box's -1 to Plain and any extra entry to RequireImplicit.
    return FtpEncryption(std::clamp(box->currentIndex(), 0, int(FtpEncryption::RequireImplicit)));
}

void ShowEncryption(QComboBox* box, FtpEncryption encryption)
{
    box->setCurrentIndex(int(encryption));
}

void ApplyEncryption(FtpEncryption encryption, QLineEdit* port)
{
    const bool implicit = encryption == FtpEncryption::RequireImplicit;
    // The port that belongs to the opposite choice: 21 when implicit is chosen, else 990. A port
    // such as 2121 typed by hand matches neither and is kept.
    const int other = DefaultPort(FtpProtocol::Ftp, implicit ? FtpEncryption::Plain : FtpEncryption::RequireImplicit);
    if (port->text().trimmed() == QString::number(other))
        port->setText(QString::number(DefaultPort(FtpProtocol::Ftp, encryption)));
}

void FollowChoices(QDialog* dialog, const ChoiceBoxes& boxes, const std::function<void()>& changed)
{
    QObject::connect(boxes.protocol, &QComboBox::currentIndexChanged, dialog, [boxes, changed] {
        const FtpProtocol protocol = ProtocolOf(boxes.protocol);
        // Going from SFTP back to FTP with implicit chosen, port 22 becomes 21 here and then 990
        // below.
        ApplyProtocol(protocol, boxes.port, boxes.ftpOnly, boxes.sftpOnly);
        boxes.encryption->setEnabled(protocol == FtpProtocol::Ftp);
        if (protocol == FtpProtocol::Ftp)
            ApplyEncryption(EncryptionOf(boxes.encryption), boxes.port);
        changed();
    });
    QObject::connect(boxes.encryption, &QComboBox::currentIndexChanged, dialog, [boxes, changed] {
        ApplyEncryption(EncryptionOf(boxes.encryption), boxes.port);
        changed();
    });
}

namespace {

// The order matches the FtpEncryption values, so an index converts either way.
const char* const kEncryptionNames[] = {"Plain", "ExplicitIfAvailable", "RequireExplicit", "RequireImplicit"};

} // namespace

QString EncryptionName(FtpEncryption encryption)
{
    return QString::fromLatin1(kEncryptionNames[int(encryption)]);
}

FtpEncryption EncryptionFromName(const QString& name)
{
    if (name.isEmpty())
        return FtpEncryption::Plain;
    for (int i = 0; i < int(std::size(kEncryptionNames)); ++i) {
        if (name == QLatin1String(kEncryptionNames[i]))
            return FtpEncryption(i);
    }
    // Names match exactly and case-sensitively; only an unknown one lands here.
    return FtpEncryption::RequireExplicit;
}

void ApplyProtocol(FtpProtocol protocol, QLineEdit* port, QWidget* ftpOnly, QWidget* sftpOnly)
{
    const FtpProtocol other = protocol == FtpProtocol::Sftp ? FtpProtocol::Ftp : FtpProtocol::Sftp;
    const QString given = port->text().trimmed();
    // For FTP both 21 and 990 count as its own, so "990" becomes "22" on switching to SFTP.
    const bool othersOwn = given == QString::number(DefaultPort(other))
        || (other == FtpProtocol::Ftp && given == QString::number(DefaultPort(other, FtpEncryption::RequireImplicit)));
    if (othersOwn)
        port->setText(QString::number(DefaultPort(protocol)));
    if (ftpOnly)
        ftpOnly->setEnabled(protocol == FtpProtocol::Ftp);
    if (sftpOnly)
        sftpOnly->setEnabled(protocol == FtpProtocol::Sftp);
}

void StoreSettings(const Connection& connection)
{
    FtpSettings& settings = ftpSettings();
    settings.Host = connection.host;
    settings.UserName = connection.userName;
    settings.Password = connection.password;
    settings.RemoteFolder = connection.remoteFolder;
    // A port or wait time that is not a number stores 0.
    settings.RemotePort = connection.port.trimmed().toInt();
    settings.WaitTime = connection.waitTime.trimmed().toInt();
    settings.PassiveMode = connection.passive;
    settings.ShowHidden = connection.showHidden;
    settings.Protocol = connection.protocol;
    // Only the chosen protocol's extra keeps its value: the key file for SFTP, the encryption for
    // FTP.
    settings.KeyFile = connection.protocol == FtpProtocol::Sftp ? connection.keyFile.trimmed() : QString();
    settings.Encryption = connection.protocol == FtpProtocol::Ftp ? connection.encryption : FtpEncryption::Plain;
}

bool ShowModal(QDialog* dialog)
{
    // Presetting Rejected means a dialog that is never accepted reports true. The result is read
    // from result(), not from exec's own return.
    dialog->setResult(QDialog::Rejected);
    platform::ShowModal(dialog, dialog->windowTitle(), [dialog] { return dialog->exec(); });
    return dialog->result() != QDialog::Accepted;
}

} // namespace FtpAccountFields
