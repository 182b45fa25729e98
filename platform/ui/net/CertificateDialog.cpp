/*
 * Shows a server certificate that was not trusted and asks whether to accept it. Heading picks the
 * wording for a changed certificate or for one that cannot be verified. The dialog fills its
 * labels from the certificate. QuestionOf puts the same facts into a Question as plain text and
 * details. Ask attaches a callback that shows this dialog and passes the question to ask. With
 * WidgetPromptService, a Certificate question runs that callback, and its exec result becomes the
 * choice.
 */
#include "platform/ui/net/CertificateDialog.h"

#include "ui_CertificateDialog.h"

#include <QFontDatabase>
#include <QHostAddress>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QStyle>

namespace platform {

namespace {

// An IPv6 literal is bracketed so the port's colon stays clear: "::1" on port 990 gives
// "[::1]:990". A host name or IPv4 address is left bare.
QString serverName(const PeerCertificate& certificate)
{
    QHostAddress address;
    const bool v6 = address.setAddress(certificate.Host) && address.protocol() == QAbstractSocket::IPv6Protocol;
    const QString host = v6 ? QLatin1Char('[') + certificate.Host + QLatin1Char(']') : certificate.Host;
    return host + QLatin1Char(':') + QString::number(certificate.Port);
}

// Shown in local time, in the system locale's short format.
QString dateText(const QDateTime& when)
{
    return QLocale::system().toString(when.toLocalTime(), QLocale::ShortFormat);
}

QString validity(const PeerCertificate& certificate)
{
    return QStringLiteral("from %1 to %2").arg(dateText(certificate.ValidFrom()), dateText(certificate.ValidTo()));
}

// 32 bytes in two lines of sixteen, so the window stays narrow.
QString fingerprintLines(const PeerCertificate& certificate)
{
    const QString print = certificate.Fingerprint();
    const qsizetype half = 16 * 3;
    return print.size() > half ? print.left(half - 1) + QLatin1Char('\n') + print.mid(half) : print;
}

QString bullets(const QStringList& reasons)
{
    QStringList lines;
    for (const QString& reason : reasons)
        lines << QStringLiteral("• ") + reason;
    return lines.join(QLatin1Char('\n'));
}

// The same closing question is used in the dialog and in the plain text of QuestionOf.
const QString question = QStringLiteral(
    "Accept this certificate and remember it for this server? Nothing is sent to the server before you answer.");

} // namespace

QString CertificateDialog::Heading(const PeerCertificate& certificate)
{
    if (certificate.Changed)
        return QStringLiteral("The certificate of %1 has changed since you accepted it. Accept the new one only if you "
                              "know that the server's certificate was replaced.")
            .arg(serverName(certificate));
    return QStringLiteral("The identity of %1 cannot be verified: its certificate is not trusted.").arg(serverName(certificate));
}

// The window hints leave only a title and a close button. Focus starts on Cancel, so the
// keyboard's first choice is to decline.
CertificateDialog::CertificateDialog(const PeerCertificate& certificate, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_ui(std::make_unique<Ui::CertificateDialog>())
{
    m_ui->setupUi(this);
    m_ui->lblIcon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
    m_ui->lblHeading->setText(Heading(certificate));
    QFont strong = m_ui->lblHeading->font();
    strong.setBold(true);
    m_ui->lblHeading->setFont(strong);
    m_ui->lblReasons->setText(bullets(certificate.Reasons));
    m_ui->lblSubject->setText(certificate.Subject());
    m_ui->lblIssuer->setText(certificate.Issuer());
    m_ui->lblValid->setText(validity(certificate));
    m_ui->lblFingerprint->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_ui->lblFingerprint->setText(fingerprintLines(certificate));
    m_ui->lblQuestion->setText(question);
    connect(m_ui->cmdAccept, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_ui->cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    m_ui->cmdCancel->setFocus();
}

// Defaulted here, where Ui::CertificateDialog is a complete type, as the unique_ptr member needs.
CertificateDialog::~CertificateDialog() = default;

// Lines are joined with "\r\n", which the message box turns into "\n". The details give a service
// the separate facts without having to parse the text.
Question CertificateDialog::QuestionOf(const PeerCertificate& certificate)
{
    Question q;
    q.kind = QuestionKind::Certificate;
    q.title = QStringLiteral("Certificate");
    q.text = Heading(certificate) + QStringLiteral("\r\n") + certificate.Reasons.join(QStringLiteral("\r\n"))
        + QStringLiteral("\r\nIssued to: ") + certificate.Subject() + QStringLiteral("\r\nIssued by: ") + certificate.Issuer()
        + QStringLiteral("\r\nValid ") + validity(certificate) + QStringLiteral("\r\nSHA-256 fingerprint: ")
        + certificate.Fingerprint() + QStringLiteral("\r\n") + question;
    q.details.insert(QStringLiteral("host"), certificate.Host);
    q.details.insert(QStringLiteral("port"), certificate.Port);
    q.details.insert(QStringLiteral("fingerprint"), certificate.Fingerprint());
    q.details.insert(QStringLiteral("changed"), certificate.Changed);
    q.details.insert(QStringLiteral("reasons"), certificate.Reasons);
    return q;
}

bool CertificateDialog::Ask(const PeerCertificate& certificate, QWidget* parent)
{
    Question q = QuestionOf(certificate);
    // QPointer becomes null if the parent is destroyed before the callback runs, so the dialog is
    // then made without a parent. The certificate is captured by value.
    QPointer<QWidget> owner(parent);
    q.run = [certificate, owner] {
        CertificateDialog dialog(certificate, owner);
        return dialog.exec();
    };
    // True only when the answer's choice equals QDialog::Accepted; every other answer declines.
    return ask(q).choice == QDialog::Accepted;
}

} // namespace platform
