// The certificate question as the user sees it: the facts it shows, its buttons, and a screenshot.
#include "platform/ui/net/CertificateDialog.h"

#include "tests/support/ScriptedPrompt.h"
#include "tests/support/TestCertificates.h"
#include "tests/support/TestEnvironment.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using duopane::test::prompt;
using platform::CertificateDialog;
using platform::PeerCertificate;
using platform::QuestionKind;

namespace {

// The function-local static makes one set of certificates under the test root, shared by every
// test in this file.
duopane::test::TestCertificates& made()
{
    static duopane::test::TestCertificates certificates(duopane::test::testRoot() + "/dialog-certificates");
    return certificates;
}

// The certificate is issued for mail.example.org but reported for pop.example.net:995, with two
// errors, unknown issuer and host-name mismatch. These produce the two reason lines the first test
// expects. changed marks a certificate that differs from one accepted before.
PeerCertificate report(const QString& tag, const QString& subject = {}, bool changed = false)
{
    const QSslCertificate c = made().Signed(tag, "mail.example.org", subject).Certificate;
    EXPECT_FALSE(c.isNull()) << made().error().toStdString();
    PeerCertificate r = PeerCertificate::From(
        c, {QSslError(QSslError::UnableToGetLocalIssuerCertificate, c), QSslError(QSslError::HostNameMismatch, c)},
        "pop.example.net", 995);
    r.Changed = changed;
    return r;
}

// A missing label yields an empty string, so the expectation fails instead of crashing.
QString labelText(const QDialog& d, const char* name)
{
    const auto* label = d.findChild<QLabel*>(name);
    return label ? label->text() : QString();
}

TEST(CertificateDialog, ShowsWhatTheUserNeedsToDecide)
{
    const PeerCertificate r = report("facts");
    CertificateDialog dialog(r);
    EXPECT_EQ(dialog.windowTitle(), "Certificate");
    EXPECT_EQ(labelText(dialog, "lblHeading"),
              "The identity of pop.example.net:995 cannot be verified: its certificate is not trusted.");
    EXPECT_EQ(labelText(dialog, "lblReasons"), "• The certificate's issuer is not known.\n"
                                               "• The certificate was issued for 'mail.example.org', not for 'pop.example.net'.");
    EXPECT_EQ(labelText(dialog, "lblSubject"), "CN=mail.example.org");
    EXPECT_EQ(labelText(dialog, "lblIssuer"), "CN=Duopane Test Authority");
    EXPECT_TRUE(labelText(dialog, "lblValid").startsWith("from "));
    // The label breaks the fingerprint with newlines where Fingerprint() uses colons, so turning
    // them back gives the same string.
    EXPECT_EQ(labelText(dialog, "lblFingerprint").replace('\n', ':'), r.Fingerprint());
    // A SHA-256 digest has 32 bytes, each shown as two hex digits. With 31 colons between them,
    // that makes 64 + 31 = 95 characters.
    EXPECT_EQ(r.Fingerprint().size(), 32 * 3 - 1);
    // The safe answer is the default one.
    EXPECT_TRUE(dialog.findChild<QPushButton*>("cmdCancel")->isDefault());
    EXPECT_FALSE(dialog.findChild<QPushButton*>("cmdAccept")->isDefault());
}

TEST(CertificateDialog, AChangedCertificateSaysSo)
{
    CertificateDialog dialog(report("changed", {}, true));
    EXPECT_TRUE(labelText(dialog, "lblHeading").startsWith("The certificate of pop.example.net:995 has changed since you accepted it."));
}

TEST(CertificateDialog, TheAnswerComesFromTheButtonPressed)
{
    const PeerCertificate r = report("buttons");
    // The handler runs inside Ask. The zero-delay timer fires only once q.run() has entered the
    // dialog's modal loop, so activeModalWidget is then the dialog, and the click ends that loop.
    for (const char* button : {"cmdAccept", "cmdCancel"}) {
        prompt().expect(QuestionKind::Certificate, "pop.example.net:995", [button](const platform::Question& q) {
            EXPECT_TRUE(q.text.contains("SHA-256 fingerprint: "));
            QTimer::singleShot(0, [button] {
                auto* dialog = qobject_cast<CertificateDialog*>(QApplication::activeModalWidget());
                ASSERT_NE(dialog, nullptr);
                dialog->findChild<QPushButton*>(button)->click();
            });
            return platform::Answer{q.run(), {}};
        });
        // Only the accept button may yield true.
        EXPECT_EQ(CertificateDialog::Ask(r), QString(button) == "cmdAccept") << button;
    }
    EXPECT_TRUE(prompt().allAnswered());
    // Closing the window is no acceptance.
    prompt().expect(QuestionKind::Certificate, "", [](const platform::Question& q) {
        // The window is closed without pressing either button.
        QTimer::singleShot(0, [] { QApplication::activeModalWidget()->close(); });
        return platform::Answer{q.run(), {}};
    });
    EXPECT_FALSE(CertificateDialog::Ask(r));
}

// A subject of 64 KiB keeps the window on the screen.
TEST(CertificateDialog, AHugeSubjectKeepsTheWindowSmall)
{
    QString subject = "/CN=mail.example.org";
    // Each part is "/OU=" plus a four-digit index, a dash and 55 x's, which is 64 characters.
    // Starting from 20 characters, 1024 parts are needed to reach 64 KiB, giving 65,556 characters
    // in all.
    for (int i = 0; subject.size() < 64 * 1024; ++i)
        subject += QString("/OU=%1-%2").arg(i, 4, 10, QChar('0')).arg(QString(55, 'x'));
    CertificateDialog dialog(report("huge", subject));
    dialog.show();
    // The wait lets the shown window lay itself out before it is measured.
    QTest::qWait(20);
    EXPECT_LE(dialog.height(), 700);
    EXPECT_LE(dialog.width(), 900);
    // The label may hold no more than the shortened name plus a margin of 40 characters.
    EXPECT_LE(labelText(dialog, "lblSubject").size(), PeerCertificate::ShownNameLength + 40);
}

TEST(CertificateDialogScreenshot, TheQuestionAsTheUserSeesIt)
{
    // What a small provider's own certificate looks like to the program.
    const QSslCertificate c = made().SelfSigned("screenshot", "pop.example.net").Certificate;
    // ASSERT stops the test here, because grabbing a dialog built from a null certificate would
    // prove nothing.
    ASSERT_FALSE(c.isNull()) << made().error().toStdString();
    // The only error is the self-signed one, so the dialog shows a single reason.
    CertificateDialog dialog(PeerCertificate::From(c, {QSslError(QSslError::SelfSignedCertificate, c)}, "pop.example.net", 995));
    dialog.show();
    QTest::qWait(50);
    const QString folder = duopane::test::buildDir() + "/screenshots";
    QDir().mkpath(folder);
    // The picture is written to the build directory's screenshots folder, which is created above
    // if missing.
    EXPECT_TRUE(dialog.grab().toImage().save(folder + "/certificate-question.png"));
}

} // namespace
