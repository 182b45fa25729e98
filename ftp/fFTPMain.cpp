/*
 * Main FTP window: it owns one remote session (FTP or SFTP) and the reply wait, remote tree and
 * transfer runner built on it, and turns menu, toolbar, key and mouse input into session
 * operations whose results come back through m_replyWait->Then callbacks. Session signals become
 * status panel texts, coloured log lines and queued questions. A connection runs FTP_Connect
 * (dialog), Disconnect, then ConnectAndLogOn, which swaps the session when the protocol differs,
 * logs on, builds the tree and ends in connected or logOnFailed. The layout is placed by hand from
 * m_split and the Tree button in layoutControls.
 */
#include "ftp/fFTPMain.h"

#include "common/mmFile.h"
#include "ftp/FtpRemoteTree.h"
#include "ftp/FtpReplyWait.h"
#include "ftp/FtpSettings.h"
#include "ftp/FtpTransferRunner.h"
#include "ftp/SftpQuestions.h"
#include "ftp/engine/FtpSession.h"
#include "ftp/engine/SftpSiteSession.h"
#include "ftp/engine/mFTPMain.h"
#include "ftp/fFTPQuick.h"
#include "ftp/fFTPSites.h"
#include "ftp/mFTPQuestions.h"
#include "ftp/mFTPTexts.h"
#include "platform/prompt/SystemMessageBox.h"
#include "platform/ui/net/CertificateDialog.h"
#include "ui_fFTPMain.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QTextCursor>

#include <cmath>

namespace {

// Becomes null once the window is deleted (it deletes itself on close), so the next Open builds a
// new one.
QPointer<fFTPMain> s_window;

// Any colour not listed, black included, is drawn black.
QColor logColour(FtpLogColour colour)
{
    switch (colour) {
    case FtpLogColour::Red: return QColor(255, 0, 0);
    case FtpLogColour::Blue: return QColor(0, 0, 255);
    case FtpLogColour::Magenta: return QColor(255, 0, 255);
    default: return QColor(0, 0, 0);
    }
}

} // namespace

// Only the first call creates the window, so parent matters only then; later calls return the same
// window.
fFTPMain* fFTPMain::Open(QWidget* parent)
{
    if (!s_window) {
        s_window = new fFTPMain(parent);
        s_window->setAttribute(Qt::WA_DeleteOnClose);
    }
    return s_window;
}

fFTPMain* fFTPMain::Instance()
{
    return s_window;
}

// close() runs closeEvent (disconnect, shell link ended, settings updated) before the window is
// deleted at once instead of waiting for the event loop.
void fFTPMain::UnloadAll()
{
    if (!s_window)
        return;
    s_window->close();
    delete s_window;
}

// The shell link and session need the widgets from setupUi; setUpControls must run before
// layoutControls, which reads the Tree button it creates. The keep-alive timer is only configured
// here and is started by connected().
fFTPMain::fFTPMain(QWidget* parent)
    : QMainWindow(parent)
    , ui(std::make_unique<Ui::fFTPMain>())
{
    ui->setupUi(this);
    m_shellLink = new FtpShellLink(*this, this, ui->LV1, ui->TV1);
    setUpSession(FtpProtocol::Ftp);
    setUpControls();
    setUpMenu();
    m_tmrNOOP.setInterval(30000);
    connect(&m_tmrNOOP, &QTimer::timeout, this, [this] {
        // A NOOP every 30 s goes out only when connected and nothing else is running, so it never
        // interleaves with a command in progress.
        if (!IsBusyNow() && m_session->IsConnected())
            m_session->SendKeepAlive();
    });
    // The settings font applies only when a name is stored; otherwise the default font stays.
    if (!ftpSettings().FontName.isEmpty())
        setFont(QFont(ftpSettings().FontName));
    layoutControls();
}

fFTPMain::~fFTPMain()
{
    // The engine goes before the window's parts it reports to.
    m_replyWait->Forget();
    m_session->disconnect(this);
}

// The session speaks the site's protocol; the parts that work with it (the wait, the remote tree,
// the transfers) are made for it. The old ones may be on the stack (a failed log-on asks for the
// next site), so they go from the event loop, deaf to what they would still hear.
void fFTPMain::setUpSession(FtpProtocol protocol)
{
    // Same protocol keeps the existing session and its parts, so reconnecting to another FTP site
    // reuses them.
    if (m_session && m_session->Protocol() == protocol)
        return;
    if (m_session) {
        m_replyWait->Forget();
        m_transfers->EndProgress();
        // All four old parts are cut from this window and queued for deletion together, since the
        // wait, tree and transfers hold references to the old session.
        for (QObject* part : std::initializer_list<QObject*>{m_session.get(), m_replyWait, m_remoteTree, m_transfers}) {
            part->disconnect(this);
            part->deleteLater();
        }
        // release() hands ownership to deleteLater; letting reset() below delete the session would
        // destroy it while its call may still be on the stack.
        m_session.release();
    }
    // Only SFTP sessions get the SFTP questions and only FTP sessions the certificate question;
    // askCertificate relies on that to cast the session.
    if (protocol == FtpProtocol::Sftp) {
        auto* sftp = new SftpSiteSession();
        SftpQuestions::Connect(*sftp, this);
        m_session.reset(sftp);
    } else {
        auto* ftp = new FtpSession();
        connect(ftp, &FtpSession::CertificateNeeded, this, &fFTPMain::askCertificate);
        m_session.reset(ftp);
    }
    m_replyWait = new FtpReplyWait(*m_session, this);
    m_remoteTree = new FtpRemoteTree(*m_session, *m_replyWait, ui->TV1, ui->LV1, ui->cmbURL, this);
    m_transfers = new FtpTransferRunner(*m_session, *m_replyWait, this, {ui->TV1, ui->cmbURL, ui->tBar1});
    // While transfers hold the list, the pop-up menu is off and the selection is dropped so no
    // command acts on stale rows.
    connect(m_transfers, &FtpTransferRunner::Locked, this, [this](bool locked) {
        ui->mnuFTP->setEnabled(!locked);
        if (locked)
            ui->LV1->clearSelection();
    });
    connect(m_remoteTree, &FtpRemoteTree::Status, this, [this](const QString& text) { ShowStatus(text, 1); });
    connectSession();
}

// What the engine reports becomes the window's texts, bars and questions.
void fFTPMain::connectSession()
{
    FtpRemoteSession* session = m_session.get();
    connect(session, &FtpRemoteSession::StatusChanged, this, [this](const FtpStatus& status) { ShowStatus(mFTPTexts::Status(status), 1); });
    connect(session, &FtpRemoteSession::Logged, this, &fFTPMain::logEntry);
    // Going up is blocked from the moment an operation starts; UpdateCommands enables it again
    // when idle.
    connect(session, &FtpRemoteSession::OperationStarted, this, [this] { m_goUpButton->setEnabled(false); });
    // The question is asked once the engine's call has returned; the answer is a command.
    connect(session, &FtpRemoteSession::NewNameNeeded, this, [this](FtpOperationId, const QString& oldName) {
        QMetaObject::invokeMethod(this, [this, oldName] { askNewName(oldName); }, Qt::QueuedConnection);
    });
    connect(session, &FtpRemoteSession::FullTransferNeeded, this, [this](FtpOperationId, FtpDirection direction, const QString& name) {
        QMetaObject::invokeMethod(this, [this, direction, name] {
            // The queued call reads m_session when it runs, and answers only if that session is
            // still waiting; a question already ended gets no answer.
            if (m_session->AwaitsAnswer())
                m_session->AnswerFullTransfer(mFTPQuestions::TransferFromStart(direction == FtpDirection::Down, name));
        }, Qt::QueuedConnection);
    });
    connect(m_replyWait, &FtpReplyWait::WaitStatus, this, [this](const QString& text) { ShowStatus(text, 2); });
}

void fFTPMain::logEntry(const FtpLogEntry& entry)
{
    // The socket error text is kept for the log-on failure message in logOnFailed; ConnectAndLogOn
    // clears it.
    if (entry.kind == FtpLogKind::SocketError)
        m_socketError = entry.text;
    const mFTPTexts::LogLine line = mFTPTexts::Log(entry);
    AppendLog(line.colour, line.text);
    // Read by connected() to add the not-encrypted warning; reset before each log-on.
    if (entry.kind == FtpLogKind::TlsNotOffered)
        m_unencrypted = true;
    // A chunk that could not be read or sent is told in a box as well, once the engine returned.
    if (entry.kind == FtpLogKind::SendFailed) {
        const QString text = line.text.trimmed();
        QMetaObject::invokeMethod(this, [text] {
            platform::SystemMessageBox(text, QStringLiteral("Duopane"), platform::MB_ICONINFORMATION);
        }, Qt::QueuedConnection);
    }
}

// Asked once the engine's call has returned; the session may be gone by the answer.
void fFTPMain::askCertificate(const platform::PeerCertificate& certificate)
{
    // The cast holds because only FtpSession instances connect CertificateNeeded. The QPointer
    // lets the answer be dropped when the session was deleted while the dialog was open, e.g.
    // after setUpSession replaced it.
    QPointer<FtpSession> asked(static_cast<FtpSession*>(m_session.get()));
    QMetaObject::invokeMethod(this, [this, asked, certificate] {
        const bool accept = platform::CertificateDialog::Ask(certificate, this);
        if (asked)
            asked->AnswerCertificate(accept);
    }, Qt::QueuedConnection);
}

// The current listing is passed so the new-name question can take the shown entries into account;
// no answer is sent if the session stopped waiting.
void fFTPMain::askNewName(const QString& oldName)
{
    if (m_session->AwaitsAnswer())
        m_session->AnswerNewName(mFTPQuestions::NewName(oldName, ShownListing()));
}

// Success and user cancels say nothing; a missing local address gets a message box, any other
// error a red log line, and an error whose text is empty is not shown at all.
void fFTPMain::showError(const common::Status& status)
{
    if (status.ok() || status.error().code == FtpError::Cancelled)
        return;
    const QString text = mFTPTexts::Error(status.error());
    if (status.error().code == FtpError::NoLocalAddress)
        platform::SystemMessageBox(text, QString(), 0);
    else if (!text.isEmpty())
        AppendLog(FtpLogColour::Red, text + QStringLiteral("\r\n"));
}

// Null when the session has no listing for its current folder; callers must check.
const cFTPList* fFTPMain::ShownListing() const
{
    return m_session->Listing(m_session->CurrentFolder());
}

void fFTPMain::setUpControls()
{
    QStyle* look = style();
    struct Button {
        const char* key;
        const char* tip;
        QStyle::StandardPixmap icon;
    };
    const Button buttons[] = {
        {"QuickConnect", "Quick Connect to FTP...", QStyle::SP_DriveNetIcon},
        {"Connect", "Connect to FTP by Site Manager...", QStyle::SP_DirLinkIcon},
        {"Disconnect", "Disconnect", QStyle::SP_BrowserStop},
        {"GoUp", "Go Upward", QStyle::SP_FileDialogToParent},
    };
    // The first three actions go into m_toolbarActions in this order (quick connect, site manager,
    // disconnect); the fourth, Go Upward, is taken as the last action below.
    for (int i = 0; i < 4; ++i) {
        QAction* action = ui->tBar1->addAction(look->standardIcon(buttons[i].icon), QString::fromLatin1(buttons[i].tip));
        action->setObjectName(QString::fromLatin1(buttons[i].key));
        if (i < 3)
            m_toolbarActions[i] = action;
    }
    m_goUpButton = ui->tBar1->actions().last();
    connect(m_toolbarActions[0], &QAction::triggered, this, [this] { FTP_Connect(true); });
    connect(m_toolbarActions[1], &QAction::triggered, this, [this] { FTP_Connect(false); });
    connect(m_toolbarActions[2], &QAction::triggered, this, [this] { Disconnect(); });
    connect(m_goUpButton, &QAction::triggered, this, [this] { GoUp(); });
    m_treeButton = ui->tBar2->addAction(look->standardIcon(QStyle::SP_FileDialogListView), QStringLiteral("Tree"));
    m_treeButton->setObjectName(QStringLiteral("Tree"));
    m_treeButton->setCheckable(true);
    m_treeButton->setChecked(true);
    connect(m_treeButton, &QAction::toggled, this, &fFTPMain::SetTreeVisible);
    for (QToolBar* bar : {ui->tBar1, ui->tBar2}) {
        bar->setIconSize(QSize(16, 16));
        bar->adjustSize();
    }
    for (int i = 0; i < 2; ++i) {
        m_statusPanels[i] = new QLabel(ui->sBar1);
        // Stretch 1 gives the first panel the spare width; panel 2 stays at its text size.
        ui->sBar1->addWidget(m_statusPanels[i], i == 0 ? 1 : 0);
    }
    const QFontMetrics metrics(ui->LV1->font());
    // Each column is a multiple of its header text width: a header 30 px wide in column 0 gets 4 ×
    // 30 = 120 px.
    const double factors[] = {4, 1.7, 5, 3, 2};
    for (int column = 0; column < 5; ++column)
        ui->LV1->setColumnWidth(column, int(factors[column] * metrics.horizontalAdvance(ui->LV1->headerItem()->text(column))));
    ui->LV1->headerItem()->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    ui->LV1->headerItem()->setTextAlignment(3, Qt::AlignCenter);
    ui->LV1->header()->setSectionsClickable(true);
    ui->LV1->setDragEnabled(false);
    ui->cmbURL->setInsertPolicy(QComboBox::NoInsert);
    ui->cmbURL->clear();
    ui->rtbStatus->clear();
    // The filters feed the splitter line, the list's keys, the list's mouse and drop events, and
    // double-clicks on the tree's empty area, all handled in eventFilter.
    for (QObject* watched : {static_cast<QObject*>(ui->LV1), static_cast<QObject*>(ui->LV1->viewport()),
                             static_cast<QObject*>(ui->InVisLine), static_cast<QObject*>(ui->TV1->viewport())})
        watched->installEventFilter(this);
    connect(ui->LV1->header(), &QHeaderView::sectionClicked, this, [this](int column) {
        // The remote tree takes columns counted from 1, so header section 0 is sorted as 1.
        m_remoteTree->SortByColumn(column + 1);
        ShowStatus(QStringLiteral("Done"), 1);
    });
    connect(ui->LV1, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        if (!IsBusyNow())
            OpenItem(item);
    });
    connect(ui->LV1, &QTreeWidget::itemClicked, this, [this] { showSelectionCount(QStringLiteral("  ")); });
    connect(ui->TV1, &QTreeWidget::itemClicked, this, &fFTPMain::treeClicked);
    connect(ui->TV1, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* node) {
        if (!IsBusyNow())
            m_remoteTree->ExpandNode(node);
    });
    connect(ui->TV1, &QTreeWidget::itemCollapsed, this, &fFTPMain::treeCollapsed);
    connect(ui->cmbURL->lineEdit(), &QLineEdit::returnPressed, this, [this] {
        // The full typed text, password included, goes to the tree; only the shown copy loses it.
        const QString typed = ui->cmbURL->currentText();
        // A typed password is never shown on; the connection has its own.
        ui->cmbURL->setEditText(mmFile::WithoutPassword(typed));
        m_remoteTree->OpenTypedAddress(typed);
    });
}

void fFTPMain::setUpMenu()
{
    // The "&FTP" menu is the file list's pop-up menu; the list's own keys reach its commands.
    ui->menuBar->hide();
    // With the menu bar hidden, these shortcuts fire only when their widget has focus; listKey
    // calls the same commands.
    for (QAction* action : ui->mnuFTP->actions())
        action->setShortcutContext(Qt::WidgetShortcut);
    const std::pair<QAction*, std::function<void()>> commands[] = {
        {ui->mnuMakeDir, [this] { MakeFolder(); }},
        {ui->mnuRename, [this] { RenameItem(); }},
        {ui->mnuDelete, [this] { DeleteItems(); }},
        {ui->mnuAbort, [this] { AbortCommand(); }},
        {ui->mnuRefresh, [this] { RefreshFolder(); }},
        {ui->mnuConnect, [this] { FTP_Connect(false); }},
        {ui->mnuQuickConnect, [this] { FTP_Connect(true); }},
        {ui->mnuDisconnect, [this] { Disconnect(); }},
        {ui->mnuSwitchPassive, [this] {
             // The new mode is the opposite of the session's current one and is stored in the
             // settings as well as sent to the session, so later connections start with it.
             ftpSettings().PassiveMode = !m_session->Params().PassiveMode;
             m_session->SetPassiveMode(ftpSettings().PassiveMode);
         }},
    };
    for (const auto& [action, command] : commands)
        connect(action, &QAction::triggered, this, [this, command = command] { runMenuCommand(command); });
    QAction* styles[] = {ui->mnuViewStyle_0, ui->mnuViewStyle_1, ui->mnuViewStyle_2, ui->mnuViewStyle_3};
    for (int i = 0; i < 4; ++i)
        connect(styles[i], &QAction::triggered, this, [this, i] { setViewStyle(i); });
    connect(ui->mnuSelectAll, &QAction::triggered, this, [this] {
        ui->LV1->selectAll();
        showSelectionCount(QStringLiteral(" "));
    });
    connect(ui->mnuInvertSelection, &QAction::triggered, this, [this] {
        for (int i = 0; i < ui->LV1->topLevelItemCount(); ++i)
            ui->LV1->topLevelItem(i)->setSelected(!ui->LV1->topLevelItem(i)->isSelected());
        showSelectionCount(QStringLiteral(" "));
    });
    connect(ui->mnuExit, &QAction::triggered, this, &QWidget::close);
    // Details view (style 3) is the starting look.
    setViewStyle(3);
}

// "Done" is shown once the command has returned, which unlocks the controls even though an
// operation it started may still be running through the reply wait.
void fFTPMain::runMenuCommand(const std::function<void()>& command)
{
    // A data connection left open by nothing that runs is closed first.
    m_session->CloseIdleData();
    command();
    ShowStatus(QStringLiteral("Done"), 1);
}

void fFTPMain::setViewStyle(int style)
{
    // Large icons, small icons, list, details: the list keeps its rows and changes its look.
    QAction* styles[] = {ui->mnuViewStyle_0, ui->mnuViewStyle_1, ui->mnuViewStyle_2, ui->mnuViewStyle_3};
    for (int i = 0; i < 4; ++i)
        styles[i]->setChecked(i == style);
    // Only style 0 uses 32 px icons, and only style 3 shows the header and columns 1 to 4.
    ui->LV1->setIconSize(style == 0 ? QSize(32, 32) : QSize(16, 16));
    ui->LV1->setHeaderHidden(style != 3);
    for (int column = 1; column < 5; ++column)
        ui->LV1->setColumnHidden(column, style != 3);
}

// The gap goes between count and text: 3 rows with "  " gives "3  files and folders are
// selected.", uppercased by ShowStatus.
void fFTPMain::showSelectionCount(const QString& gap)
{
    UpdateCommands(false);
    ShowStatus(QString::number(ui->LV1->selectedItems().size()) + gap + QStringLiteral("files and folders are selected."), 1);
}

QString fFTPMain::StatusText(int panel) const
{
    // Panel 2 is the second label; every other number reads the first.
    return m_statusPanels[panel == 2 ? 1 : 0]->text();
}

QString fFTPMain::LogText() const
{
    return ui->rtbStatus->toPlainText();
}

void fFTPMain::ShowStatus(const QString& text, int panel)
{
    // The match is on the text as given, before uppercasing, and needs a space after "ing":
    // "Connecting host" or "Making dir..." disable the list, tree and toolbars, "Connecting..."
    // and "Uploading..." do not. A text containing "Done" enables them again; other texts leave
    // them as they are.
    const bool locks = text.contains(QLatin1String("ing "));
    if (locks || text.contains(QLatin1String("Done"))) {
        for (QWidget* control : std::initializer_list<QWidget*>{ui->LV1, ui->TV1, ui->tBar1, ui->tBar2})
            control->setEnabled(!locks);
    }
    // Stored uppercased, so StatusText returns the uppercase text.
    m_statusPanels[panel == 2 ? 1 : 0]->setText(text.toUpper());
    if (!IsBusyNow())
        UpdateCommands(false);
}

// "Done" gives the controls back; what stays on the status line is what went wrong, never taken
// for the "...ing " of work going on.
void fFTPMain::showFailureStatus(const QString& text)
{
    ShowStatus(QStringLiteral("Done"), 1);
    // Set after ShowStatus so the failure text replaces "DONE" without going through the lock
    // rule.
    m_statusPanels[0]->setText(text.toUpper());
}

void fFTPMain::AppendLog(FtpLogColour colour, const QString& text)
{
    QTextCursor cursor(ui->rtbStatus->document());
    cursor.movePosition(QTextCursor::End);
    QTextCharFormat format;
    format.setForeground(logColour(colour));
    // Engine lines end in "\r\n"; each is turned into a single "\n" so one line break is inserted,
    // and the view then scrolls to the end.
    cursor.insertText(QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")), format);
    ui->rtbStatus->setTextCursor(cursor);
    ui->rtbStatus->ensureCursorVisible();
}

// Busy when the session runs a command, the reply wait has an outstanding operation, or a transfer
// is running.
bool fFTPMain::IsBusyNow() const
{
    if (m_session->IsBusy() || m_replyWait->Waiting())
        return true;
    return m_transfers->Busy();
}

void fFTPMain::UpdateCommands(bool forceConnected)
{
    const bool selected = !ui->LV1->selectedItems().isEmpty();
    const bool busy = m_transfers->Busy();
    // forceConnected lets ConnectAndLogOn enable Disconnect while the log-on runs and the session
    // does not yet report connected.
    const bool connected = m_session->IsConnected() || forceConnected;
    const bool enabled = connected && !busy;
    for (QAction* action : {ui->mnuMakeDir, ui->mnuAbort, ui->mnuRefresh})
        action->setEnabled(enabled);
    ui->mnuRename->setEnabled(enabled && selected);
    ui->mnuDelete->setEnabled(enabled && selected);
    ui->mnuConnect->setEnabled(!connected && !busy);
    ui->mnuQuickConnect->setEnabled(!connected && !busy);
    ui->mnuDisconnect->setEnabled(connected);
    ui->mnuSwitchPassive->setEnabled(connected);
    ui->mnuSelectAll->setEnabled(enabled && ui->LV1->topLevelItemCount() > 0);
    ui->mnuInvertSelection->setEnabled(enabled && ui->LV1->topLevelItemCount() > 0);
    // The toolbar buttons copy the enabled state of the matching menu commands after these are
    // set.
    m_toolbarActions[0]->setEnabled(ui->mnuConnect->isEnabled());
    m_toolbarActions[1]->setEnabled(ui->mnuQuickConnect->isEnabled());
    m_toolbarActions[2]->setEnabled(ui->mnuDisconnect->isEnabled());
    const QTreeWidgetItem* node = ui->TV1->currentItem();
    // Going up needs a current tree node with a parent, i.e. not the root, and no work running.
    m_goUpButton->setEnabled(node && node->parent() && !IsBusyNow());
}

void fFTPMain::SetSplitPercent(double percent)
{
    // The percent is the list's share of the middle height and is held between 10 and 90: 95
    // becomes 90.
    m_split = std::clamp(percent, 10.0, 90.0);
    layoutControls();
}

void fFTPMain::SetTreeVisible(bool visible)
{
    // Blocking keeps setChecked from emitting toggled, which is connected back to this method.
    const QSignalBlocker quiet(m_treeButton);
    m_treeButton->setChecked(visible);
    layoutControls();
}

void fFTPMain::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    // A minimized window has no usable size, so the layout waits for the next resize.
    if (!isMinimized())
        layoutControls();
}

void fFTPMain::layoutControls()
{
    const QWidget* inner = ui->centralWidget;
    const int W = inner->width() - 1;
    const int H = inner->height();
    const int c = std::max(ui->cmbURL->sizeHint().height(), ui->tBar1->sizeHint().height()) + 2;
    const bool tree = m_treeButton->isChecked();
    // c is the height of the top strip and of the bottom strip, e the tree/log pane height; e.g. H
    // = 600, c = 30, split 67: (600 − 60) × 0.33 = 178.2, plus 0.5 rounds to 179.
    const int e = tree ? int(std::nearbyint((H - 2 * c) * (1 - m_split / 100) + 0.5)) : 0;
    const int d = tree ? 3 : 0;
    // With the tree shown the list gets the rest: 600 − 60 − 179 − 1 = 360, then the 3 px
    // splitter; without the tree e and d are 0 and the list takes H − 2c − 2.
    const int f = tree ? H - 2 * c - e - 1 : H - 2 * c - 2;
    const int bar1 = ui->tBar1->sizeHint().width();
    ui->tBar1->setGeometry(2, 2, bar1, ui->tBar1->sizeHint().height());
    ui->cmbURL->setGeometry(bar1 + 2, 4, W - bar1 - 2, ui->cmbURL->sizeHint().height());
    ui->LV1->setGeometry(0, c, W, f);
    ui->InVisLine->setGeometry(0, c + f, W, d);
    // Below the splitter the tree takes two fifths of the width and the log three fifths, both 4
    // px shorter than e.
    ui->TV1->setGeometry(0, c + f + d, W * 2 / 5 - 2, e - 4);
    ui->rtbStatus->setGeometry(W * 2 / 5 + 2, c + f + d, W * 3 / 5 - d / 2, e - 4);
    for (QWidget* part : std::initializer_list<QWidget*>{ui->InVisLine, ui->TV1, ui->rtbStatus})
        part->setVisible(tree);
    const QSize bar2 = ui->tBar2->sizeHint();
    // The bottom toolbar and status bar sit below the list and the pane, so they move up when the
    // tree is hidden.
    ui->tBar2->setGeometry(2, c + f + e + 2, bar2.width(), bar2.height());
    ui->sBar1->setGeometry(bar2.width() + 2, c + f + e, W - bar2.width() - 2, bar2.height());
}

bool fFTPMain::splitterMouse(QEvent* event)
{
    auto* mouse = static_cast<QMouseEvent*>(event);
    // Mapped into central widget coordinates, the same ones DragLine and layoutControls use.
    const int y = ui->InVisLine->mapTo(ui->centralWidget, mouse->position().toPoint()).y();
    const int height = ui->InVisLine->height();
    if (event->type() == QEvent::MouseButtonPress) {
        ui->DragLine->setGeometry(0, y - height / 2, ui->centralWidget->width(), height);
        ui->DragLine->show();
        ui->DragLine->raise();
    } else if (event->type() == QEvent::MouseMove && (mouse->buttons() & Qt::LeftButton)) {
        ui->DragLine->move(0, y - height / 2);
    } else if (event->type() == QEvent::MouseButtonRelease) {
        ui->DragLine->hide();
        const int bar = ui->tBar2->sizeHint().height();
        const int top = ui->DragLine->y();
        // The line's centre becomes the list's share of the middle height: top 300, height 3, bar
        // 30, central height 600 gives 100 × 271.5 / 540 ≈ 50.3 percent.
        SetSplitPercent(100.0 * (top + ui->DragLine->height() / 2.0 - bar) / (ui->centralWidget->height() - 2.0 * bar));
    }
    // Every splitter mouse event is consumed, so the line itself gets none of them.
    return true;
}

void fFTPMain::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // The shell link is activated on every show, not just the first.
    m_shellLink->Activate();
    UpdateCommands(false);
    m_session->ClearPending();
}

// Whatever runs ends here and now: nothing waits for the server.
void fFTPMain::closeEvent(QCloseEvent* event)
{
    // The flag keeps a second close from disconnecting again and stops logOnFailed from offering a
    // new log-on once the window is closing.
    if (!m_unloading) {
        m_unloading = true;
        Disconnect();
        m_shellLink->Terminate();
        ftpSettings().WindowOpen = false;
        // Called after Disconnect so the session enters its closing state with no connection left.
        m_session->EnterClosing();
    }
    event->accept();
}

bool fFTPMain::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ui->InVisLine && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseMove
                                     || event->type() == QEvent::MouseButtonRelease))
        return splitterMouse(event);
    if (watched == ui->LV1 && event->type() == QEvent::KeyPress)
        return listKey(static_cast<QKeyEvent*>(event));
    if (watched == ui->LV1->viewport()) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseMove:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            return listMouse(event);
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
            // Drag and drop over the list goes only to the shell link and is always consumed.
            m_shellLink->ListDrop(static_cast<QDropEvent*>(event));
            return true;
        default:
            break;
        }
    }
    if (watched == ui->TV1->viewport()) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // Remembers whether the last left press hit a node, so a double-click goes up only when it
        // started on empty space.
        if (event->type() == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton)
            m_treePressHitNode = ui->TV1->itemAt(mouse->position().toPoint()) != nullptr;
        else if (event->type() == QEvent::MouseButtonDblClick && !m_treePressHitNode)
            GoUp();
        if (event->type() == QEvent::DragEnter)
            static_cast<QDragEnterEvent*>(event)->ignore();
    }
    return QMainWindow::eventFilter(watched, event);
}

bool fFTPMain::listKey(QKeyEvent* event)
{
    // While busy every key is swallowed, so no command can start over a running one.
    if (IsBusyNow())
        return true;
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    const int key = event->key();
    if (key == Qt::Key_Backspace) {
        GoUp();
    } else if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        if (QTreeWidgetItem* item = ui->LV1->currentItem())
            OpenItem(item);
    } else if (key == Qt::Key_Delete) {
        runMenuCommand([this] { DeleteItems(); });
    } else if (ctrl && key == Qt::Key_A) {
        ui->mnuSelectAll->trigger();
    } else if (ctrl && key == Qt::Key_I) {
        ui->mnuInvertSelection->trigger();
    } else if (ctrl && key == Qt::Key_M) {
        runMenuCommand([this] { MakeFolder(); });
    } else if (ctrl && key == Qt::Key_R) {
        runMenuCommand([this] { RenameItem(); });
    } else if (ctrl && key == Qt::Key_C) {
        m_shellLink->CopyToClipboard();
    } else if (ctrl && key == Qt::Key_V) {
        m_shellLink->PasteFromClipboard();
    } else {
        // Keys not handled here reach the list for its own navigation.
        return false;
    }
    return true;
}

bool fFTPMain::listMouse(QEvent* event)
{
    // While busy all mouse input on the list is swallowed.
    if (IsBusyNow())
        return true;
    auto* mouse = static_cast<QMouseEvent*>(event);
    const QPoint at = mouse->position().toPoint();
    QTreeWidgetItem* item = ui->LV1->itemAt(at);
    if (event->type() == QEvent::MouseButtonPress) {
        // The name under the last press is what RenameItem renames, not the selection; a press on
        // empty space clears it.
        m_itemUnderMouse = item ? item->text(0) : QString();
        m_pressPoint = at;
        if (mouse->button() == Qt::RightButton) {
            // A right press on an unselected row without Ctrl makes it the only selection before
            // the menu opens; an already selected row keeps the whole selection.
            if (item && !item->isSelected() && !(mouse->modifiers() & Qt::ControlModifier)) {
                ui->LV1->clearSelection();
                item->setSelected(true);
            }
            UpdateCommands(false);
            ui->mnuFTP->popup(ui->LV1->viewport()->mapToGlobal(at));
            return true;
        }
        // A left press on a selected row without Ctrl is consumed so the list keeps the
        // multi-selection for a possible drag; other presses return false and the list handles
        // them normally.
        m_dragArmed = item && item->isSelected() && !(mouse->modifiers() & Qt::ControlModifier);
        return m_dragArmed;
    }
    if (event->type() == QEvent::MouseMove && m_dragArmed && (mouse->buttons() & Qt::LeftButton)
        && (at - m_pressPoint).manhattanLength() >= QApplication::startDragDistance()) {
        m_shellLink->StartDrag();
        m_dragArmed = false;
        return true;
    }
    // A press-and-release without a drag ends with the clicked row as the only selection and
    // current item, as a normal click would.
    if (event->type() == QEvent::MouseButtonRelease && m_dragArmed) {
        m_dragArmed = false;
        if (item) {
            ui->LV1->clearSelection();
            item->setSelected(true);
            ui->LV1->setCurrentItem(item);
        }
        showSelectionCount(QStringLiteral("  "));
        return true;
    }
    // A double-click on an item returns false so the list's itemDoubleClicked reaches OpenItem.
    if (event->type() == QEvent::MouseButtonDblClick && !item) {
        GoUp();
        return true;
    }
    return false;
}

void fFTPMain::treeClicked(QTreeWidgetItem* node)
{
    UpdateCommands(false);
    if (!IsBusyNow())
        m_remoteTree->OpenFolderNode(QString(), true, node);
}

void fFTPMain::treeCollapsed(QTreeWidgetItem* node)
{
    UpdateCommands(false);
    const QString key = node->data(0, FtpRemoteTree::KeyRole).toString();
    const QString& current = m_session->CurrentFolder();
    // Only collapsing a node whose key appears inside the current folder path, but is not that
    // folder, opens it: collapsing "/pub/" while in "/pub/linux/" moves to "/pub/".
    if (!IsBusyNow() && key != current && current.contains(key))
        m_remoteTree->OpenFolderNode(QString(), false, node);
}

bool fFTPMain::FTP_Connect(bool bQuick)
{
    ShowStatus(QStringLiteral("Connecting..."), 1);
    bool canceled = true;
    if (bQuick) {
        fFTPQuick dialog(this);
        // ShowModal returns true when the dialog was cancelled.
        canceled = dialog.ShowModal();
    } else {
        fFTPSites dialog(this);
        canceled = dialog.ShowModal();
    }
    if (canceled)
        return false;
    // The old connection is ended only after a dialog was accepted; ConnectAndLogOn then reads the
    // connection from the settings.
    Disconnect();
    ConnectAndLogOn();
    return true;
}

void fFTPMain::ConnectAndLogOn()
{
    const FtpConnectionParams params = ftpSettings().Connection();
    // The session is replaced first so that resetConnection and the SetHost calls below act on the
    // one that will log on.
    setUpSession(params.Protocol);
    resetConnection();
    m_host = params.Host;
    // Reset before the log-on because logEntry sets it while the log-on runs.
    m_unencrypted = false;
    m_remoteTree->SetHost(m_host, params.Protocol, params.RemotePort);
    m_socketError.clear();
    m_transfers->SetHost(m_host);
    ShowStatus(QStringLiteral("Connecting ") + m_host, 1);
    UpdateCommands(true);
    // Log-on and the first tree build are chained: a failed log-on or a tree that could not be
    // built both end in logOnFailed, the latter with the last command sent as its text.
    m_replyWait->Then(m_session->LogOn(params), [this](const common::Status& status) {
        if (!status.ok()) {
            logOnFailed(status);
            return;
        }
        m_remoteTree->BuildInitialTree([this](bool built) {
            if (built)
                connected();
            else
                logOnFailed(common::Error{FtpError::Failed, m_session->LastCommand()});
        });
    });
}

void fFTPMain::connected()
{
    // The keep-alive timer runs only from here until a reset or an abort stops it.
    m_tmrNOOP.start();
    UpdateCommands(false);
    ShowStatus(QStringLiteral("Done"), 1);
    setWindowTitle(m_host);
    // The site would have taken TLS: the user should know the password went in the clear.
    ShowStatus(QStringLiteral("Connected to ") + m_host
                   + (m_unencrypted ? QStringLiteral(" (not encrypted: the server offers no TLS)") : QString()),
               1);
    emit ConnectFinished(true);
}

void fFTPMain::logOnFailed(const common::Status& status)
{
    showError(status);
    UpdateCommands(false);
    showFailureStatus(mFTPTexts::LogOnFailed(m_host, status.ok() ? common::Error{} : status.error(), m_socketError));
    // Nothing was sent (the greeting never came), or the log-on was ended on our side.
    const QString last = m_session->LastCommand();
    const int code = status.ok() ? 0 : status.error().code;
    const bool ours = code == FtpError::Cancelled || code == FtpError::Closing || code == FtpError::NotConnected;
    // A new log-on is offered only when the window is not closing, the failure was not ended on
    // this side, something was sent, and the user agrees.
    if (m_unloading || ours || last.isEmpty() || !mFTPQuestions::RetryLogOn(m_host, last)) {
        emit ConnectFinished(false);
        return;
    }
    Disconnect();
    // Reopens the quick-connect dialog; accepting it runs ConnectAndLogOn again, possibly
    // replacing the session whose call is still on the stack, which is why setUpSession deletes
    // through the event loop. Cancelling reports failure.
    if (!FTP_Connect(true))
        emit ConnectFinished(false);
}

void fFTPMain::resetConnection()
{
    // What waited for the old connection's operations waits no more.
    m_replyWait->Forget();
    // The session reset follows Forget so no continuation of the old connection runs against the
    // new one.
    m_session->ResetConnection();
    setWindowTitle(QString());
    m_remoteTree->Clear();
    m_tmrNOOP.stop();
    m_shellLink->StopTimer();
    // The log is cleared on every reset, so each connection starts with an empty log.
    ui->rtbStatus->clear();
}

bool fFTPMain::Disconnect()
{
    ShowStatus(QStringLiteral("Disconnecting..."), 1);
    m_session->Disconnect();
    resetConnection();
    m_transfers->EndProgress();
    ShowStatus(QStringLiteral("Done"), 1);
    // The last text stays on the status line; "Disconnecting..." does not lock the controls and
    // "Done" unlocks them.
    ShowStatus(QStringLiteral("Disconnected"), 1);
    return true;
}

bool fFTPMain::AbortCommand()
{
    ShowStatus(QStringLiteral("Aborting %1 command...").arg(mFTPTexts::ProtocolName(m_session->Protocol())), 1);
    // The abort goes out only while connected and has no continuation; the keep-alive and the
    // shell link timer stop either way.
    if (m_session->IsConnected())
        m_replyWait->Then(m_session->AbortCommand(), {});
    m_tmrNOOP.stop();
    m_shellLink->StopTimer();
    ShowStatus(QStringLiteral("Done"), 1);
    return true;
}

bool fFTPMain::MakeFolder()
{
    ShowStatus(QStringLiteral("Making dir..."), 1);
    if (!m_session->IsConnected())
        return false;
    const QString name = mFTPQuestions::NewFolderName();
    // An empty name means the question was cancelled and nothing is sent.
    if (name.isEmpty())
        return false;
    // Whatever the server answered, the folder shows what is there now.
    m_replyWait->Then(m_session->MakeFolder(name), [this](const common::Status&) { RefreshFolder(); });
    return true;
}

bool fFTPMain::RenameItem()
{
    ShowStatus(QStringLiteral("Renaming..."), 1);
    if (!m_session->IsConnected())
        return false;
    // Nothing is sent when the last press was not on a row, yet the method still returns true.
    if (!m_itemUnderMouse.isEmpty()) {
        m_replyWait->Then(m_session->RenameItem(m_itemUnderMouse), [this](const common::Status& status) {
            showError(status);
            if (status.ok())
                RefreshFolder();
        });
    }
    return true;
}

bool fFTPMain::DeleteItems()
{
    ShowStatus(QStringLiteral("Deleting dir/file..."), 1);
    QList<int> selected;
    for (const QTreeWidgetItem* item : ui->LV1->selectedItems())
        selected.append(item->data(0, FtpRemoteTree::EntryRole).toInt());
    if (!mFTPQuestions::ConfirmDelete(int(selected.size())))
        return false;
    m_replyWait->Then(m_session->DeleteItems(selected), [this](const common::Status& status) {
        showError(status);
        // The folder is refreshed whether or not the delete succeeded, so the list shows what is
        // left.
        RefreshFolder();
    });
    return true;
}

bool fFTPMain::RefreshFolder()
{
    return m_remoteTree->RefreshFolder();
}

bool fFTPMain::GoUp()
{
    // The callback's result is ignored; it only re-evaluates the commands once going up has ended.
    return m_remoteTree->GoUp([this](bool) { UpdateCommands(false); });
}

void fFTPMain::OpenItem(QTreeWidgetItem* item)
{
    const cFTPList* listing = ShownListing();
    // The index is read before the listing is checked; with no listing nothing opens.
    const int index = item->data(0, FtpRemoteTree::EntryRole).toInt();
    if (!listing)
        return;
    if (listing->IsFolder(index)) {
        m_remoteTree->OpenListFolder(item->text(0));
        return;
    }
    // The listing keeps sizes as text; SizeFromText gives -1 when it is not a number.
    m_transfers->OpenRemoteFile(listing->FileName(index), mFTPMain::SizeFromText(listing->FileSize(index)),
                                [this](const common::Status& status) { showError(status); });
}

bool fFTPMain::CanResume() const
{
    // False when there is no session.
    return m_session && m_session->CanResume();
}

void fFTPMain::UploadLocalPaths(const QStringList& paths, bool resume)
{
    // The remote folder is refreshed only after a successful upload so new files appear.
    runTransfer(QStringLiteral("Uploading..."), m_session->UploadLocalPaths(paths, resume), [this](const common::Status& status) {
        if (status.ok())
            RefreshFolder();
    });
}

void fFTPMain::DownloadTransferList(const QString& targetFolder, const QStringList& lines, bool resume)
{
    // A download changes only local files, so no remote refresh follows.
    runTransfer(QStringLiteral("Downloading..."), m_session->DownloadTransferList(targetFolder, lines, resume));
}

void fFTPMain::runTransfer(const QString& caption, FtpOperationId id, std::function<void(const common::Status&)> then)
{
    // Errors are shown before the caller's continuation runs, and an empty continuation is
    // skipped.
    m_transfers->Run(caption, id, [this, then = std::move(then)](const common::Status& status) {
        showError(status);
        if (then)
            then(status);
    });
}
