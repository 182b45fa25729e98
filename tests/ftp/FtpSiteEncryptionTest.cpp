// The encryption of an FTP site as the user chooses it: in the site manager and the quick dialog,
// in the site file, and in typed ftps:// and ftpes:// addresses.
#include "tests/ftp/FtpTestClient.h"
#include "tests/ftp/ScriptedFtpServer.h"
#include "tests/ftp/WindowControls.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/TestEnvironment.h"

#include "ftp/FtpAccountFields.h"
#include "ftp/FtpSettings.h"
#include "ftp/cBrivoFTP.h"
#include "ftp/engine/mFTPMain.h"
#include "ftp/fFTPMain.h"
#include "ftp/fFTPQuick.h"
#include "ftp/fFTPSites.h"
#include "ftp/mRwTreeView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

using namespace duopane::test;
using platform::QuestionKind;

namespace {

// Walks every item of the site tree, nested ones included, and returns the first whose first
// column equals name, or nullptr when none does.
QTreeWidgetItem* siteNamed(fFTPSites& sites, const QString& name)
{
    for (QTreeWidgetItemIterator it(sites.TV1()); *it; ++it) {
        if ((*it)->text(0) == name)
            return *it;
    }
    return nullptr;
}

QStringList recordOf(const QTreeWidgetItem* site)
{
    // A site's stored record sits in TagRole as one string with "\r\n" between fields. Index 12,
    // the thirteenth field, is the encryption name, and files from before the choice existed have
    // only 12 fields.
    return site->data(0, mRwTreeView::TagRole).toString().split("\r\n");
}

} // namespace

TEST(FtpSiteEncryption, TypedAddressesChooseTheEncryption)
{
    struct Case {
        const char* url;
        FtpEncryption encryption;
        const char* host;
        int port;
    };
    const Case cases[] = {
        {"ftps://files.example.org/pub/", FtpEncryption::RequireImplicit, "files.example.org", 0},
        {"FTPS://ann:pw@files.example.org:2990", FtpEncryption::RequireImplicit, "files.example.org", 2990},
        {"ftpes://files.example.org", FtpEncryption::RequireExplicit, "files.example.org", 0},
        {"ftp://files.example.org", FtpEncryption::Plain, "files.example.org", 0},
        {"sftp://files.example.org", FtpEncryption::Plain, "files.example.org", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        const mFTPMain::FtpUrl url = mFTPMain::ParseFtpUrl(QString::fromLatin1(c.url));
        EXPECT_EQ(url.encryption, c.encryption);
        EXPECT_EQ(url.host, c.host);
        EXPECT_EQ(url.port, c.port);
    }
}

// The address reaches the quick dialog as an ftp:// one does, with the encryption and its port.
TEST(FtpSiteEncryption, TypedAddressFillsTheQuickDialog)
{
    struct Case {
        const char* url;
        const char* encryption;
        const char* port;
    };
    // The default port follows the encryption: 990 for implicit TLS, 21 for the others.
    const Case cases[] = {
        {"ftps://anonymous@files.example.org/pub/", "Require implicit FTP over TLS", "990"},
        {"ftpes://anonymous@files.example.org/pub/", "Require explicit FTP over TLS", "21"},
        {"ftp://anonymous@files.example.org/pub/", "Plain FTP (insecure)", "21"},
    };
    // One cBrivoFTP is reused for all three addresses, so each case opens a new quick dialog from
    // the same object.
    cBrivoFTP ftp;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        QString shown;
        QString port;
        // The handler reads the dialog's controls while it is shown, then answers 0; this happens
        // inside FTPConnectEx, before it returns.
        prompt().expect(QuestionKind::Modal, "FTP Quick Connection", [&](const platform::Question& q) {
            auto* dialog = qobject_cast<QWidget*>(q.window);
            shown = control<QComboBox>(dialog, "cmbEncryption")->currentText();
            port = control<QLineEdit>(dialog, "txtFTPPort")->text();
            return platform::Answer{0, {}};
        });
        ftp.FTPConnectEx(QString::fromLatin1(c.url));
        EXPECT_EQ(shown, c.encryption);
        EXPECT_EQ(port, c.port);
        EXPECT_TRUE(prompt().allAnswered());
    }
    // Closes the FTP windows and resets the global settings, so later tests start from defaults.
    fFTPMain::UnloadAll();
    ftpSettings() = FtpSettings{};
}

// New sites prefer TLS; the choice is kept in the site's record, follows with the port, and
// means nothing to an SFTP site.
TEST(FtpSiteEncryption, SiteManagerKeepsTheChoicePerSite)
{
    // With no site file, fFTPSites starts from its default tree, which includes "Personal".
    QFile::remove(fFTPSites::SiteFilePath());
    {
        fFTPSites sites;
        QTreeWidgetItem* personal = siteNamed(sites, "Personal");
        ASSERT_NE(personal, nullptr);
        sites.TV1()->setCurrentItem(personal);
        // Personal is selected and clicked before cmdSession_1 is pressed. The site that button
        // creates is then read back as the current item.
        sites.ClickNode(personal);
        control<QPushButton>(&sites, "cmdSession_1")->click();
        QTreeWidgetItem* site = sites.TV1()->currentItem();
        auto* encryption = control<QComboBox>(&sites, "cmbEncryption");
        auto* port = control<QLineEdit>(&sites, "txtFTPPort");
        auto* protocol = control<QComboBox>(&sites, "cmbProtocol");
        ASSERT_TRUE(encryption && port && protocol);
        EXPECT_EQ(encryption->currentText(), "Use explicit FTP over TLS if available");
        EXPECT_TRUE(encryption->isEnabled());
        EXPECT_EQ(encryption->count(), 4);

        // The combo's indices follow the enum's values, so int(FtpEncryption::X) selects that
        // choice. The port follows each choice: 990 for implicit, 21 for explicit.
        encryption->setCurrentIndex(int(FtpEncryption::RequireImplicit));
        EXPECT_EQ(port->text(), "990");
        encryption->setCurrentIndex(int(FtpEncryption::RequireExplicit));
        EXPECT_EQ(port->text(), "21");
        encryption->setCurrentIndex(int(FtpEncryption::RequireImplicit));
        // Protocol index 1 sets port 22 and disables the encryption combo. Index 0 brings back 990
        // from the implicit choice the combo still holds.
        protocol->setCurrentIndex(1);
        EXPECT_EQ(port->text(), "22");
        EXPECT_FALSE(encryption->isEnabled());
        protocol->setCurrentIndex(0);
        EXPECT_EQ(port->text(), "990");
        EXPECT_TRUE(encryption->isEnabled());

        control<QLineEdit>(&sites, "txtFTPName")->setText("Secure server");
        control<QLineEdit>(&sites, "txtFTPServer")->setText("ftp.example.org");
        // Copies the controls into the item's record; field 12 then holds the stored encryption
        // name.
        sites.StoreSiteFields(site);
        EXPECT_EQ(recordOf(site).value(12), "RequireImplicit");
        sites.resize(660, 440);
        screenshot(&sites, "ftp-site-manager-encryption.png");
        // Save writes the file before the window goes out of scope, and the second instance below
        // reads it back from disk.
        control<QPushButton>(&sites, "cmdSave")->click();
    }
    fFTPSites again;
    QTreeWidgetItem* site = siteNamed(again, "Secure server");
    ASSERT_NE(site, nullptr);
    again.ClickNode(site);
    EXPECT_EQ(control<QComboBox>(&again, "cmbEncryption")->currentText(), "Require implicit FTP over TLS");
    EXPECT_EQ(control<QLineEdit>(&again, "txtFTPPort")->text(), "990");
    // Connect copies the chosen site's fields into the global ftpSettings.
    control<QPushButton>(&again, "cmdConnect")->click();
    EXPECT_EQ(ftpSettings().Encryption, FtpEncryption::RequireImplicit);
    EXPECT_EQ(ftpSettings().RemotePort, 990);
    ftpSettings() = FtpSettings{};
    QFile::remove(fFTPSites::SiteFilePath());
}

// What the site file holds in the thirteenth field; older files have none and stay plain, and a
// name from a later version is taken as a demand for TLS rather than a licence to send in clear.
TEST(FtpSiteEncryption, StoredNamesAreReadBack)
{
    struct Case {
        const char* name;
        FtpEncryption encryption;
        bool written; // the name this version writes for that choice
    };
    // An empty name, as in older files, reads as Plain, and an unknown name reads as
    // RequireExplicit. Only names this code writes are checked for the round trip.
    const Case cases[] = {
        {"", FtpEncryption::Plain, false},
        {"Plain", FtpEncryption::Plain, true},
        {"ExplicitIfAvailable", FtpEncryption::ExplicitIfAvailable, true},
        {"RequireExplicit", FtpEncryption::RequireExplicit, true},
        {"RequireImplicit", FtpEncryption::RequireImplicit, true},
        {"RequireQuantumTls", FtpEncryption::RequireExplicit, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FtpAccountFields::EncryptionFromName(QString::fromLatin1(c.name)), c.encryption);
        if (c.written) {
            EXPECT_EQ(FtpAccountFields::EncryptionName(c.encryption), c.name);
        }
    }
}

// A site file written before the encryption choice existed: its sites load as plain FTP and log on
// exactly as before, without a word of TLS on the wire.
TEST(FtpSiteEncryption, SiteFileWrittenBeforeLoadsAndConnectsPlain)
{
    const QString path = fFTPSites::SiteFilePath();
    QDir().mkpath(QFileInfo(path).path());
    QFile::remove(path);
    ASSERT_TRUE(QFile::copy(sourceDir() + "/tests/ftp/fixtures/FTPSite-before-tls.dat", path));
    fFTPSites sites;
    QTreeWidgetItem* site = siteNamed(sites, "Old server");
    ASSERT_NE(site, nullptr);
    // 12 fields means the record has no encryption field at all.
    EXPECT_EQ(recordOf(site).size(), 12);
    sites.ClickNode(site);
    EXPECT_EQ(control<QComboBox>(&sites, "cmbEncryption")->currentText(), "Plain FTP (insecure)");
    EXPECT_EQ(control<QLineEdit>(&sites, "txtFTPServer")->text(), "ftp.example.org");
    EXPECT_EQ(control<QLineEdit>(&sites, "txtFTPUser")->text(), "olduser");
    EXPECT_EQ(control<QLineEdit>(&sites, "txtFTPPassword")->text(), "oldsecret");
    control<QPushButton>(&sites, "cmdConnect")->click();
    EXPECT_EQ(ftpSettings().Encryption, FtpEncryption::Plain);

    ScriptedFtpServer server;
    FtpTestClient client(server.port());
    // The connection comes from the site's settings, with only host and port pointed at the
    // loopback server. User and password are still the ones from the old file.
    client.params = ftpSettings().Connection();
    client.params.Host = QStringLiteral("127.0.0.1");
    client.params.RemotePort = server.port();
    EXPECT_TRUE(client.logOn()) << client.host.logText().toStdString();
    EXPECT_EQ(server.received.value(0), "USER olduser");
    // No command contains AUTH, so no TLS was negotiated on the control connection.
    EXPECT_FALSE(server.received.join('|').contains("AUTH")) << server.received.join('|').toStdString();
    ftpSettings() = FtpSettings{};
    QFile::remove(path);
}
