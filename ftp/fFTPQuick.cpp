/*
 * Backs the quick-connect dialog: the fields start from the stored FTP settings, and Connect
 * writes them back to the settings and accepts. Every edit, protocol or encryption change and
 * anonymous toggle reruns ValidateFields. That refills an unusable port or wait time and enables
 * Connect only for a usable host and user. A password is also needed, except for SFTP.
 */
#include "ftp/fFTPQuick.h"

#include "ftp/FtpAccountFields.h"
#include "ftp/FtpSettings.h"
#include "platform/prompt/Prompt.h"
#include "ui_fFTPQuick.h"

#include <QFont>
#include <QGuiApplication>
#include <QScreen>

using namespace FtpAccountFields;

fFTPQuick::fFTPQuick(QWidget* parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::fFTPQuick>())
{
    ui->setupUi(this);
    setWindowFlags(windowFlags() & ~Qt::WindowCloseButtonHint & ~Qt::WindowContextHelpButtonHint);
    const FtpSettings& settings = ftpSettings();
    if (!settings.FontName.isEmpty())
        setFont(QFont(settings.FontName));
    txtFTPAccount(0)->setText(settings.Host);
    txtFTPAccount(1)->setText(settings.UserName);
    txtFTPAccount(2)->setText(settings.Password);
    txtFTPAccount(2)->setEchoMode(QLineEdit::Password);
    txtFTPAccount(3)->setText(settings.RemoteFolder);
    ui->txtFTPPort->setText(QString::number(settings.RemotePort));
    ui->txtFTPWaitTime->setText(QString::number(settings.WaitTime));
    ui->chkFTPPassive->setChecked(settings.PassiveMode);
    ui->chkFTPHidden->setChecked(settings.ShowHidden);
    ShowProtocol(ui->cmbProtocol, settings.Protocol);
    // Passive mode and encryption apply only to FTP, so they start disabled for a stored SFTP
    // protocol.
    ui->chkFTPPassive->setEnabled(settings.Protocol == FtpProtocol::Ftp);
    ShowEncryption(ui->cmbEncryption, settings.Encryption);
    ui->cmbEncryption->setEnabled(settings.Protocol == FtpProtocol::Ftp);
    FollowChoices(this, {ui->cmbProtocol, ui->cmbEncryption, ui->txtFTPPort, ui->chkFTPPassive, nullptr},
                  [this] { ValidateFields(); });
    // Ticking Anonymous rewrites the user and password fields, so validation runs again
    // afterwards.
    connect(ui->chkAnonymous, &QCheckBox::toggled, this, [this](bool on) {
        ApplyAnonymous(on, txtFTPAccount(1), txtFTPAccount(2));
        ValidateFields();
    });
    // Only typed edits are followed. The checkbox signal is blocked so that ApplyAnonymous does
    // not overwrite the name being typed.
    connect(txtFTPAccount(1), &QLineEdit::textEdited, this, [this](const QString& text) {
        const QSignalBlocker quiet(ui->chkAnonymous);
        ui->chkAnonymous->setChecked(IsAnonymousUser(text));
    });
    for (QLineEdit* field : {txtFTPAccount(0), txtFTPAccount(1), txtFTPAccount(2), txtFTPAccount(3), ui->txtFTPPort, ui->txtFTPWaitTime})
        connect(field, &QLineEdit::textChanged, this, &fFTPQuick::ValidateFields);
    for (int i = 0; i < 4; ++i) {
        // Enter in any of the four account fields acts as Connect, but only while validation
        // allows it.
        connect(txtFTPAccount(i), &QLineEdit::returnPressed, this, [this] {
            if (ui->cmdConnect->isEnabled())
                cmdConnect_Click();
        });
    }
    connect(ui->cmdConnect, &QPushButton::clicked, this, &fFTPQuick::cmdConnect_Click);
    connect(ui->cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    // This runs after the toggled handler is connected, so an empty stored user name gets filled
    // by ApplyAnonymous.
    if (settings.UserName.isEmpty())
        ui->chkAnonymous->setChecked(true);
    ValidateFields();
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

fFTPQuick::~fFTPQuick() = default;

QLineEdit* fFTPQuick::txtFTPAccount(int index) const
{
    QLineEdit* fields[] = {ui->txtFTPAccount_0, ui->txtFTPAccount_1, ui->txtFTPAccount_2, ui->txtFTPAccount_3};
    // Any index outside 0 to 3 gives nullptr.
    return index >= 0 && index < 4 ? fields[index] : nullptr;
}

void fFTPQuick::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    txtFTPAccount(0)->setFocus();
}

void fFTPQuick::ValidateFields()
{
    // The quick dialog puts the usual values back into a field that holds no usable number.
    const FtpProtocol protocol = ProtocolOf(ui->cmbProtocol);
    if (!IsPositiveNumber(ui->txtFTPPort->text()))
        ui->txtFTPPort->setText(QString::number(DefaultPort(protocol, EncryptionOf(ui->cmbEncryption))));
    if (!IsPositiveNumber(ui->txtFTPWaitTime->text()))
        ui->txtFTPWaitTime->setText(QStringLiteral("30"));
    // SFTP may log on by key: the password is asked for when needed.
    ui->cmdConnect->setEnabled(IsHostShape(txtFTPAccount(0)->text()) && !txtFTPAccount(1)->text().isEmpty()
                               && (protocol == FtpProtocol::Sftp || !txtFTPAccount(2)->text().isEmpty()));
}

void fFTPQuick::cmdConnect_Click()
{
    // The dialog has no key-file field, so the stored key file is passed on unchanged.
    StoreSettings({txtFTPAccount(0)->text(), txtFTPAccount(1)->text(), txtFTPAccount(2)->text(), txtFTPAccount(3)->text(),
                   ui->txtFTPPort->text(), ui->txtFTPWaitTime->text(), ui->chkFTPPassive->isChecked(),
                   ui->chkFTPHidden->isChecked(), ProtocolOf(ui->cmbProtocol), ftpSettings().KeyFile,
                   EncryptionOf(ui->cmbEncryption)});
    accept();
}

bool fFTPQuick::ShowModal()
{
    return FtpAccountFields::ShowModal(this);
}
