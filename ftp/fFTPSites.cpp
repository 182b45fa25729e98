/*
 * Backs the site manager dialog: a tree of folders and sites read from FTPSite.dat, or seeded with
 * public anonymous archives when no file exists. Each site keeps its settings as one record in
 * TagRole, with fields joined by CRLF. Selecting a node loads that record into the editors, and
 * the edits are written back before the selection moves. Save writes the tree to the file, and
 * Connect passes the edited fields to the FTP settings. m_loading marks programmatic filling so
 * that setting the user name does not flip the Anonymous checkbox.
 */
#include "ftp/fFTPSites.h"

#include "common/mmEncrypt.h"
#include "ftp/FtpAccountFields.h"
#include "ftp/FtpSettings.h"
#include "ftp/mRwTreeView.h"
#include "platform/prompt/Prompt.h"
#include "platform/prompt/SystemMessageBox.h"
#include "ui_fFTPSites.h"

#include <QDir>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QStandardPaths>
#include <QStyle>

using namespace FtpAccountFields;
using mRwTreeView::ImageRole;
using mRwTreeView::KeyRole;
using mRwTreeView::SelectedImageRole;
using mRwTreeView::TagRole;

namespace {

// The record separator. A folder's empty tag splits into one field, and the code relies on that to
// tell folders from sites.
const QString kSeparator = QStringLiteral("\r\n");
// The password given to seeded and new sites. Like every stored password, it is scrambled before
// it goes into a record.
const QString kSeededPassword = QStringLiteral("@bgkktmf");

struct SeedSite {
    const char* name;
    const char* host;
    const char* folder;
};

// Public anonymous archives: hosting providers, then software makers and archives.
const SeedSite kWebServers[] = {
    {"OVHcloud", "ftp.ovh.net", ""},         {"Hetzner", "ftp.hetzner.de", ""},
    {"Leaseweb Mirror", "mirror.leaseweb.com", ""}, {"Online.net", "ftp.online.net", ""},
    {"Free.fr", "ftp.free.fr", ""},          {"Belnet", "ftp.belnet.be", ""},
    {"SURFnet", "ftp.surfnet.nl", ""},       {"Funet", "ftp.funet.fi", ""},
    {"Heanet", "ftp.heanet.ie", ""},         {"Hosteurope", "ftp.hosteurope.de", ""},
    {"Nluug", "ftp.nluug.nl", ""},
};
const SeedSite kMis[] = {
    {"GNU Project", "ftp.gnu.org", "/pub/gnu"}, {"Kernel Archives", "ftp.kernel.org", ""},
    {"Debian", "ftp.debian.org", ""},           {"FreeBSD", "ftp.freebsd.org", ""},
    {"OpenBSD", "ftp.openbsd.org", ""},         {"NetBSD", "ftp.netbsd.org", ""},
    {"Mozilla", "ftp.mozilla.org", ""},         {"CPAN", "ftp.cpan.org", ""},
    {"CTAN", "ftp.ctan.org", ""},               {"Python", "ftp.python.org", ""},
    {"X.Org", "ftp.x.org", ""},                 {"ISC", "ftp.isc.org", ""},
    {"Hewlett-Packard", "ftp.hp.com", ""},      {"Intel", "ftp.intel.com", ""},
    {"Novell", "ftp.novell.com", ""},           {"Adobe", "ftp.adobe.com", ""},
    {"IBM Software", "ftp.software.ibm.com", ""}, {"Cisco", "ftp.cisco.com", ""},
};

QString flag(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

QString protocolName(FtpProtocol protocol)
{
    return protocol == FtpProtocol::Sftp ? QStringLiteral("SFTP") : QStringLiteral("FTP");
}

} // namespace

fFTPSites::fFTPSites(QWidget* parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::fFTPSites>())
{
    ui->setupUi(this);
    setWindowFlags(windowFlags() & ~Qt::WindowCloseButtonHint & ~Qt::WindowContextHelpButtonHint);
    // Loading the tree and the first node fills the editors, and the user-name handler must not
    // treat that as typing.
    m_loading = true;
    const FtpSettings& settings = ftpSettings();
    if (!settings.FontName.isEmpty())
        setFont(QFont(settings.FontName));
    ui->txtFTPPort->setText(QString::number(settings.RemotePort));
    ui->txtFTPWaitTime->setText(QString::number(settings.WaitTime));
    if (QFileInfo::exists(SiteFilePath())) {
        mRwTreeView::ReadTreeFile(SiteFilePath(), TV1());
        // The file stores only roles, so icons are rebuilt for every node after reading.
        for (QTreeWidgetItemIterator it(TV1()); *it; ++it)
            decorate(*it);
    } else {
        SeedDefaultSites();
    }
    connect(TV1(), &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* node) { ClickNode(node); });
    // A collapse loads the collapsed node's fields into the editors, as a click would.
    connect(TV1(), &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* node) { LoadSiteFields(node); });
    connect(TV1(), &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* node) { decorate(node); });
    connect(TV1(), &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* node) { decorate(node); });
    // The filter sees presses before the tree changes its current item. See eventFilter.
    TV1()->viewport()->installEventFilter(this);
    connect(ui->chkAnonymous, &QCheckBox::toggled, this, [this](bool on) {
        ApplyAnonymous(on, ui->txtFTPUser, ui->txtFTPPassword);
        ValidateFields();
    });
    connect(ui->txtFTPUser, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (m_loading)
            return;
        const QSignalBlocker quiet(ui->chkAnonymous);
        ui->chkAnonymous->setChecked(IsAnonymousUser(text));
    });
    for (QLineEdit* field : {ui->txtFTPName, ui->txtFTPServer, ui->txtFTPUser, ui->txtFTPPassword, ui->txtFTPPort, ui->txtFTPWaitTime})
        connect(field, &QLineEdit::textChanged, this, &fFTPSites::ValidateFields);
    FollowChoices(this, {ui->cmbProtocol, ui->cmbEncryption, ui->txtFTPPort, ui->chkFTPPassive, ui->txtKeyFile},
                  [this] { ValidateFields(); });
    connect(ui->cmdSession_0, &QPushButton::clicked, this, [this] { cmdSession_Click(0); });
    connect(ui->cmdSession_1, &QPushButton::clicked, this, [this] { cmdSession_Click(1); });
    connect(ui->cmdSession_2, &QPushButton::clicked, this, [this] { cmdSession_Click(2); });
    connect(ui->cmdSave, &QPushButton::clicked, this, &fFTPSites::cmdSave_Click);
    connect(ui->cmdConnect, &QPushButton::clicked, this, &fFTPSites::cmdConnect_Click);
    connect(ui->cmdHelp, &QPushButton::clicked, this, [] {
        platform::SystemMessageBox(QStringLiteral("1. Passwords are stored as encrypted text for the password protection.\r\n"
                                                  "2. All FTP site details are stored in FTPSite.dat of the system folder.\r\n"),
                                   QStringLiteral("Duopane"), platform::MB_ICONINFORMATION);
    });
    connect(ui->cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    // The root is selected and loaded first, so the editors start in the disabled folder state.
    if (QTreeWidgetItem* first = root()) {
        TV1()->setCurrentItem(first);
        ClickNode(first);
    }
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    m_loading = false;
}

fFTPSites::~fFTPSites() = default;

QString fFTPSites::SiteFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/duopane/FTPSite.dat");
}

QTreeWidget* fFTPSites::TV1() const
{
    return ui->TV1;
}

QTreeWidgetItem* fFTPSites::root() const
{
    return ui->TV1->topLevelItemCount() > 0 ? ui->TV1->topLevelItem(0) : nullptr;
}

bool fFTPSites::isSite(const QTreeWidgetItem* node) const
{
    // Folders and sites differ only in ImageRole. A null node counts as no site.
    return node && node->data(0, ImageRole).toInt() == Site;
}

void fFTPSites::SetConnectVisible(bool visible)
{
    ui->cmdConnect->setVisible(visible);
}

void fFTPSites::decorate(QTreeWidgetItem* node) const
{
    static const QFileIconProvider icons;
    const int image = node->data(0, ImageRole).toInt();
    const int selected = node->data(0, SelectedImageRole).toInt();
    // The open-folder icon appears only on an expanded node whose selected image is FolderOpen.
    // Sites always show the computer icon.
    if (image == Site)
        node->setIcon(0, icons.icon(QFileIconProvider::Computer));
    else if (node->isExpanded() && selected == FolderOpen)
        node->setIcon(0, style()->standardIcon(QStyle::SP_DirOpenIcon));
    else
        node->setIcon(0, icons.icon(QFileIconProvider::Folder));
}

void fFTPSites::SeedDefaultSites()
{
    // Builds the default tree: a root with Personal, Web Server and MIS folders. The last two hold
    // anonymous sites on port 21 with a 30-second wait.
    TV1()->clear();
    auto* top = new QTreeWidgetItem(TV1(), {QStringLiteral("FTP sites")});
    top->setData(0, KeyRole, top->text(0));
    top->setData(0, ImageRole, int(FolderClosed));
    decorate(top);
    AddFolder(top, QStringLiteral("Personal"));
    QTreeWidgetItem* web = AddFolder(top, QStringLiteral("Web Server"));
    QTreeWidgetItem* mis = AddFolder(top, QStringLiteral("MIS"));
    for (const SeedSite& site : kWebServers)
        AddSite(web, site.name, site.host, kAnonymousUser, kSeededPassword, site.folder, 1, 0, 0, 21, 30);
    for (const SeedSite& site : kMis)
        AddSite(mis, site.name, site.host, kAnonymousUser, kSeededPassword, site.folder, 1, 0, 0, 21, 30);
    top->setExpanded(true);
}

QString fFTPSites::uniqueName(const QString& suffix) const
{
    // Counting starts past the number of nodes and goes up until no key matches. With 5 nodes, the
    // first try is "6_New Folder".
    for (int n = mRwTreeView::CountNodes(ui->TV1) + 1;; ++n) {
        const QString name = QString::number(n) + suffix;
        if (!mRwTreeView::FindKey(ui->TV1, name))
            return name;
    }
}

QTreeWidgetItem* fFTPSites::AddFolder(QTreeWidgetItem* parent, QString name)
{
    if (name.isEmpty())
        name = uniqueName(QStringLiteral("_New Folder"));
    // Keys are unique across the whole tree, so an existing name gives nullptr and nothing is
    // added.
    if (!parent || mRwTreeView::FindKey(ui->TV1, name))
        return nullptr;
    auto* node = new QTreeWidgetItem(parent, {name});
    node->setData(0, KeyRole, name);
    node->setData(0, ImageRole, int(FolderClosed));
    node->setData(0, SelectedImageRole, int(FolderOpen));
    node->setData(0, TagRole, QString());
    decorate(node);
    parent->sortChildren(0, Qt::AscendingOrder);
    return node;
}

QTreeWidgetItem* fFTPSites::AddSite(QTreeWidgetItem* parent, QString name, const QString& host, const QString& user,
                                    const QString& password, const QString& folder, int anonymous, int savePassword,
                                    int passive, int port, int waitTime, FtpEncryption encryption)
{
    if (name.isEmpty())
        name = uniqueName(QStringLiteral("_New Site"));
    if (!parent || mRwTreeView::FindKey(ui->TV1, name))
        return nullptr;
    // The anonymous flag is kept only for the anonymous user name.
    if (!IsAnonymousUser(user))
        anonymous = 0;
    {
        // The checkboxes are also set to the new site's flags. Blocking Anonymous keeps
        // ApplyAnonymous from rewriting the user and password editors.
        const QSignalBlocker quietAnonymous(ui->chkAnonymous);
        ui->chkAnonymous->setChecked(anonymous);
        ui->chkSavePassword->setChecked(savePassword);
        ui->chkFTPPassive->setChecked(passive);
    }
    auto* node = new QTreeWidgetItem(parent, {name});
    node->setData(0, KeyRole, name);
    node->setData(0, ImageRole, int(Site));
    node->setData(0, SelectedImageRole, 0);
    // Fields 0 to 8 are host, user, scrambled password, folder, anonymous, save-password, passive,
    // port and wait time. Field 9 is hidden files, 10 protocol, 11 key file and 12 encryption.
    QStringList record = {host, user, mmEncrypt::ScramblePassword(password), folder, flag(anonymous),
                          flag(savePassword), flag(passive), QString::number(port), QString::number(waitTime)};
    // A plain site keeps the record older versions wrote.
    if (encryption != FtpEncryption::Plain)
        record << flag(false) << protocolName(FtpProtocol::Ftp) << QString() << EncryptionName(encryption);
    node->setData(0, TagRole, record.join(kSeparator));
    decorate(node);
    parent->sortChildren(0, Qt::AscendingOrder);
    return node;
}

void fFTPSites::setSiteFieldsEnabled(bool enabled)
{
    for (QWidget* field : std::initializer_list<QWidget*>{ui->txtFTPServer, ui->txtFTPUser, ui->txtFTPPassword, ui->txtFTPDir,
                                                         ui->chkAnonymous, ui->chkSavePassword, ui->chkFTPPassive, ui->chkFTPHidden,
                                                         ui->txtFTPPort, ui->txtFTPWaitTime, ui->cmbProtocol, ui->txtKeyFile,
                                                         ui->cmbEncryption})
        field->setEnabled(enabled);
    // Once enabled, the protocol decides which fields apply: passive mode and encryption for FTP,
    // the key file for SFTP.
    if (enabled) {
        const bool sftp = ProtocolOf(ui->cmbProtocol) == FtpProtocol::Sftp;
        ui->chkFTPPassive->setEnabled(!sftp);
        ui->cmbEncryption->setEnabled(!sftp);
        ui->txtKeyFile->setEnabled(sftp);
    }
}

void fFTPSites::LoadSiteFields(QTreeWidgetItem* node)
{
    if (!node) {
        ui->txtFTPName->setEnabled(false);
        setSiteFieldsEnabled(false);
        return;
    }
    // The previous flag is restored at the end, so a call during construction leaves m_loading
    // true.
    const bool wasLoading = m_loading;
    m_loading = true;
    ui->txtFTPName->setText(node->text(0));
    // Only the root, matched by its text, cannot be renamed.
    ui->txtFTPName->setEnabled(!root() || node->text(0) != root()->text(0));
    const bool site = isSite(node);
    if (site) {
        const QStringList record = node->data(0, TagRole).toString().split(kSeparator);
        const QSignalBlocker quietAnonymous(ui->chkAnonymous);
        const QSignalBlocker quietProtocol(ui->cmbProtocol);
        // Records saved before SFTP have no eleventh field: they are FTP sites.
        ShowProtocol(ui->cmbProtocol, record.value(10) == QLatin1String("SFTP") ? FtpProtocol::Sftp : FtpProtocol::Ftp);
        ui->txtKeyFile->setText(record.value(11));
        // Records saved before the choice have no thirteenth field: they are plain FTP.
        const QSignalBlocker quietEncryption(ui->cmbEncryption);
        ShowEncryption(ui->cmbEncryption, EncryptionFromName(record.value(12)));
        ui->txtFTPServer->setText(record.value(0));
        ui->txtFTPUser->setText(record.value(1));
        ui->txtFTPDir->setText(record.value(3));
        ui->chkAnonymous->setChecked(record.value(4) == QLatin1String("1"));
        ui->chkSavePassword->setChecked(record.value(5) == QLatin1String("1"));
        ui->chkFTPPassive->setChecked(record.value(6) == QLatin1String("1"));
        ui->txtFTPPort->setText(record.value(7));
        ui->txtFTPWaitTime->setText(record.value(8));
        // Records saved before the option have no tenth field: hidden files are not shown.
        ui->chkFTPHidden->setChecked(record.value(9) == QLatin1String("1"));
        const bool anonymous = ui->chkAnonymous->isChecked();
        // An anonymous site with no stored password shows the default anonymous password in clear
        // text. Otherwise the stored text is unscrambled and masked.
        ui->txtFTPPassword->setText(anonymous && record.value(2).isEmpty() ? kAnonymousPassword
                                                                            : mmEncrypt::UnscramblePassword(record.value(2)));
        ui->txtFTPPassword->setEchoMode(anonymous ? QLineEdit::Normal : QLineEdit::Password);
    } else {
        // A folder has no record, so the editors are cleared and reset to FTP, plain and
        // unchecked, and then disabled.
        for (QLineEdit* field : {ui->txtFTPServer, ui->txtFTPUser, ui->txtFTPPassword, ui->txtFTPDir, ui->txtFTPPort, ui->txtFTPWaitTime,
                                 ui->txtKeyFile})
            field->clear();
        const QSignalBlocker quietProtocol(ui->cmbProtocol);
        ShowProtocol(ui->cmbProtocol, FtpProtocol::Ftp);
        const QSignalBlocker quietEncryption(ui->cmbEncryption);
        ShowEncryption(ui->cmbEncryption, FtpEncryption::Plain);
        const QSignalBlocker quietAnonymous(ui->chkAnonymous);
        for (QCheckBox* box : {ui->chkAnonymous, ui->chkSavePassword, ui->chkFTPPassive, ui->chkFTPHidden})
            box->setChecked(false);
    }
    setSiteFieldsEnabled(site);
    m_loading = wasLoading;
    // This reruns validation so that Connect reflects the node just loaded.
    ValidateFields();
}

void fFTPSites::StoreSiteFields(QTreeWidgetItem* node)
{
    if (!node)
        return;
    const QString name = ui->txtFTPName->text();
    // An empty name field never clears a node's text.
    if (!name.isEmpty() && name != node->text(0))
        node->setText(0, name);
    if (!isSite(node))
        return;
    // Always writes all thirteen fields, with the password scrambled again.
    const QStringList record = {ui->txtFTPServer->text(), ui->txtFTPUser->text(), mmEncrypt::ScramblePassword(ui->txtFTPPassword->text()),
                                ui->txtFTPDir->text(), flag(ui->chkAnonymous->isChecked()), flag(ui->chkSavePassword->isChecked()),
                                flag(ui->chkFTPPassive->isChecked()), ui->txtFTPPort->text(), ui->txtFTPWaitTime->text(),
                                flag(ui->chkFTPHidden->isChecked()), protocolName(ProtocolOf(ui->cmbProtocol)),
                                ui->txtKeyFile->text(), EncryptionName(EncryptionOf(ui->cmbEncryption))};
    const QString tag = record.join(kSeparator);
    if (tag.size() > 16)
        node->setData(0, TagRole, tag);
}

void fFTPSites::ClickNode(QTreeWidgetItem* node)
{
    // Loading and then storing rewrites the record from the editors. A nine-field record becomes a
    // thirteen-field one the first time its node is clicked.
    LoadSiteFields(node);
    StoreSiteFields(node);
}

bool fFTPSites::eventFilter(QObject* watched, QEvent* event)
{
    // The edits belong to the node they were made for, before the press selects another one.
    if (watched == ui->TV1->viewport() && event->type() == QEvent::MouseButtonPress)
        StoreSiteFields(ui->TV1->currentItem());
    return QDialog::eventFilter(watched, event);
}

void fFTPSites::ValidateFields()
{
    // An SFTP site may log on by key: its password is asked for when needed.
    const bool passwordOptional = ProtocolOf(ui->cmbProtocol) == FtpProtocol::Sftp;
    // Unlike the quick dialog, no value is repaired here: an empty or non-positive port or wait
    // time just disables Connect.
    const bool ok = IsHostShape(ui->txtFTPServer->text()) && !ui->txtFTPUser->text().isEmpty()
        && (passwordOptional || !ui->txtFTPPassword->text().isEmpty()) && !ui->txtFTPName->text().isEmpty()
        && IsPositiveNumber(ui->txtFTPPort->text()) && IsPositiveNumber(ui->txtFTPWaitTime->text());
    ui->cmdConnect->setEnabled(ok);
}

void fFTPSites::cmdSession_Click(int index)
{
    QTreeWidgetItem* selected = ui->TV1->currentItem();
    if (!selected)
        return;
    // Index 0 adds a folder, 1 adds a site and 2 deletes the selected node. The root is never
    // deleted.
    if (index == 2) {
        if (selected == root())
            return;
        QTreeWidgetItem* parent = selected->parent();
        const int at = parent->indexOfChild(selected);
        // The selection moves to the next sibling, or to the parent when there is none, and is
        // loaded before the node is deleted.
        QTreeWidgetItem* next = at + 1 < parent->childCount() ? parent->child(at + 1) : parent;
        ui->TV1->setCurrentItem(next);
        ClickNode(next);
        // The node goes with everything below it.
        delete selected;
        return;
    }
    StoreSiteFields(selected);
    // A new node goes into the selected folder, or next to the selected site.
    QTreeWidgetItem* parent = isSite(selected) ? selected->parent() : selected;
    QTreeWidgetItem* made = index == 0
        ? AddFolder(parent, QString())
        : AddSite(parent, QString(), QString(), kAnonymousUser, kSeededPassword, QString(), 1, 0, 0, 21, 30,
                  FtpEncryption::ExplicitIfAvailable);
    if (!made)
        return;
    parent->setExpanded(true);
    ui->TV1->setCurrentItem(made);
    ClickNode(made);
}

void fFTPSites::cmdSave_Click()
{
    StoreSiteFields(ui->TV1->currentItem());
    for (QTreeWidgetItemIterator it(ui->TV1); *it; ++it) {
        QStringList record = (*it)->data(0, TagRole).toString().split(kSeparator);
        // Only site records have more than five fields. For a site without save-password, the
        // password is removed from the in-memory tree as well as from the file.
        if (record.size() > 5 && record[5] == QLatin1String("0")) {
            record[2].clear();
            (*it)->setData(0, TagRole, record.join(kSeparator));
        }
    }
    // The data folder may not exist yet on first save.
    QDir().mkpath(QFileInfo(SiteFilePath()).path());
    // The old file stays as it was; the user must know these changes are not in it.
    if (!mRwTreeView::WriteTreeFile(SiteFilePath(), ui->TV1, root()))
        platform::SystemMessageBox(QStringLiteral("The FTP sites could not be saved to %1.").arg(SiteFilePath()),
                                   QStringLiteral("Duopane"), platform::MB_OK | platform::MB_ICONWARNING);
}

void fFTPSites::cmdConnect_Click()
{
    // The password is passed as typed, not scrambled. The record in the tree is left as last
    // stored.
    StoreSettings({ui->txtFTPServer->text(), ui->txtFTPUser->text(), ui->txtFTPPassword->text(), ui->txtFTPDir->text(),
                   ui->txtFTPPort->text(), ui->txtFTPWaitTime->text(), ui->chkFTPPassive->isChecked(),
                   ui->chkFTPHidden->isChecked(), ProtocolOf(ui->cmbProtocol), ui->txtKeyFile->text(),
                   EncryptionOf(ui->cmbEncryption)});
    accept();
}

bool fFTPSites::ShowModal()
{
    return FtpAccountFields::ShowModal(this);
}
