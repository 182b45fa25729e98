#pragma once

#include "platform/net/PeerCertificate.h"
#include "platform/prompt/Prompt.h"

#include <QDialog>

#include <memory>

namespace Ui {
class CertificateDialog;
}

namespace platform {

// The question about a server certificate that could not be verified: who it names, who issued
// it, how long it is valid, its SHA-256 fingerprint and why it is not trusted. "&Accept" = 1,
// "&Cancel" and closing = 0.
class CertificateDialog : public QDialog {
    Q_OBJECT
public:
    explicit CertificateDialog(const PeerCertificate& certificate, QWidget* parent = nullptr);
    ~CertificateDialog() override;

    // Asks through the prompt service; true when the user accepts the certificate.
    static bool Ask(const PeerCertificate& certificate, QWidget* parent = nullptr);
    // The question as the prompt service gets it; its text holds every fact the window shows.
    static Question QuestionOf(const PeerCertificate& certificate);

    static QString Heading(const PeerCertificate& certificate);

private:
    std::unique_ptr<Ui::CertificateDialog> m_ui;
};

} // namespace platform
