#include "app/fMain.h"

#include "app/AppSettings.h"
#include "app/mDialUpNet.h"
#include "app/mSettings.h"
#include "app/mStartup.h"
#include "common/mmFile.h"
#include "common/mmShellExe.h"
#include "folderbrowser/BrivoFolderBrowser.h"
#include "archiver/cBrivoPack.h"
#include "ftp/cBrivoFTP.h"
#include "mail/cBrivoMailEx.h"
#include "platform/browser/ShellFolderView.h"
#include "platform/core/MountTable.h"
#include "platform/registry/Registry.h"
#include "platform/ui/FontTable.h"

#include "ui_fMain.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScreen>
#include <QSplitter>

#include <cmath>
#include <cstdio>

namespace {

constexpr double twipsPerPixel = 15.0;

// bench/startup.sh and tests/e2e/quit_in_time.py time the way to these lines.
void probe(const char* line)
{
    static const bool on = qEnvironmentVariableIsSet("DUOPANE_STARTUP_PROBE");
    if (on) {
        std::fputs(line, stdout);
        std::fflush(stdout);
    }
}

int pixels(qint32 twips)
{
    return int(twips / twipsPerPixel);
}

qint32 twips(int pixels)
{
    return qint32(std::nearbyint(pixels * twipsPerPixel)); // halves to even under the default rounding mode
}

// Saved bounds on the screen that holds most of them (the primary one when none does), made
// smaller and moved as far as needed to lie on it whole.
QRect onScreen(QRect bounds)
{
    QScreen* screen = QGuiApplication::screenAt(bounds.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return bounds;
    const QRect room = screen->availableGeometry();
    bounds.setSize(bounds.size().boundedTo(room.size()));
    bounds.moveLeft(qBound(room.left(), bounds.left(), room.right() - bounds.width() + 1));
    bounds.moveTop(qBound(room.top(), bounds.top(), room.bottom() - bounds.height() + 1));
    return bounds;
}

} // namespace

fMain::fMain(QWidget* parent)
    : QMainWindow(parent)
    , ui(std::make_unique<Ui::fMain>())
    , m_ftp(std::make_unique<cBrivoFTP>())
{
    ui->setupUi(this);
    setWindowIcon(QIcon(QStringLiteral(":/duopane/duopane.png")));
    tmrCheckMail.setObjectName(QStringLiteral("tmrCheckMail"));
    tmrCheckMail.setInterval(60000);
    connect(&tmrCheckMail, &QTimer::timeout, this, &fMain::mailTick);
    setAttribute(Qt::WA_QuitOnClose, true);
    setupCommands();
    setupInternetButtons();
    for (int i = 0; i < 2; ++i) {
        connectPanel(i);
        // The splitter may narrow a panel to 5 % of the window.
        GetBrivoBR(i)->setMinimumWidth(20);
    }
    connect(ui->InVisLine, &QSplitter::splitterMoved, this, &fMain::onSplitterMoved);
    connect(qApp, &QApplication::focusChanged, this, &fMain::onFocusChanged);
    setupSplitterTip();
}

// While the splitter is dragged a line shows where it will go (the splitter's own, as it does not
// resize the panels before it is let go) and txtTip the left panel's share of the width.
void fMain::setupSplitterTip()
{
    m_tip = new QLineEdit(this);
    m_tip->setObjectName(QStringLiteral("txtTip"));
    m_tip->setReadOnly(true);
    m_tip->setFocusPolicy(Qt::NoFocus);
    m_tip->setAlignment(Qt::AlignCenter);
    m_tip->setText(QStringLiteral("50 %"));
    QPalette palette = m_tip->palette();
    palette.setColor(QPalette::Base, QColor(0xFF, 0xFF, 0xC0));   // &H00C0FFFF&
    m_tip->setPalette(palette);
    m_tip->setFixedWidth(m_tip->fontMetrics().horizontalAdvance(QStringLiteral("100.0 %")) + 12);
    m_tip->hide();
    ui->InVisLine->handle(1)->installEventFilter(this);
}

bool fMain::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != ui->InVisLine->handle(1))
        return QMainWindow::eventFilter(watched, event);
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (event->type() == QEvent::MouseMove && (mouse->buttons() & Qt::LeftButton)) {
        const QPoint inSplitter = ui->InVisLine->handle(1)->mapTo(ui->InVisLine, mouse->position().toPoint());
        const double share = 100.0 * qBound(0, inSplitter.x(), ui->InVisLine->width()) / qMax(1, ui->InVisLine->width());
        m_tip->setText(QString::number(share, 'f', 1) + QStringLiteral(" %"));
        m_tip->move(mapFromGlobal(mouse->globalPosition().toPoint()) + QPoint(5, 7));
        m_tip->show();
        m_tip->raise();
    } else if (event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::MouseButtonPress) {
        m_tip->hide();
    }
    return QMainWindow::eventFilter(watched, event);
}

fMain::~fMain()
{
    // The panels go after the window's own members: nothing of theirs may call back into it, nor
    // the focus moving as they go.
    disconnect(qApp, nullptr, this, nullptr);
    for (int i = 0; i < 2; ++i)
        disconnect(GetBrivoBR(i), nullptr, this, nullptr);
}

BrivoFolderBrowser* fMain::GetBrivoBR(int index) const
{
    return index == 0 ? ui->BrivoFolderBrowser1_0 : ui->BrivoFolderBrowser1_1;
}

QString fMain::panelFolderToSave(int index) const
{
    BrivoFolderBrowser* panel = GetBrivoBR(index);
    return panel->ShowsFolder() ? panel->SelFolder_URL() : QString();
}

void fMain::connectPanel(int index)
{
    BrivoFolderBrowser* panel = GetBrivoBR(index);
    connect(panel, &BrivoFolderBrowser::PanelProperty, this, &fMain::onPanelProperty);
    connect(panel, &BrivoFolderBrowser::OpenURL, this, [this, index](const QString& url) {
        GetBrivoBR(1 - index)->NavigateWB(url);
    });
    connect(panel, &BrivoFolderBrowser::OpenArchive, this, [this, index](const QString& url) { onOpenArchive(index, url); });
    connect(panel, &BrivoFolderBrowser::OpenFTP, this, &fMain::onOpenFTP);
    // The commands act on the active panel: the other panel's selection does not set them.
    connect(panel, &BrivoFolderBrowser::NotifySelection, this, [this, index](int count, const QString& name) {
        if (index == ActivePanel())
            RefreshFileCommands(count, name);
        else
            RefreshFileCommands(0, QString());
    });
}

int fMain::panelOf(const QWidget* widget) const
{
    for (int i = 0; i < 2; ++i) {
        if (widget && (widget == GetBrivoBR(i) || GetBrivoBR(i)->isAncestorOf(widget)))
            return i;
    }
    return -1;
}

// Whatever has the keyboard inside a panel, made now or long after the window (a page view, a
// dialog's list), makes that panel the active one. The focus is read as it stands: a panel may
// have moved it again while the change was announced.
void fMain::onFocusChanged()
{
    QWidget* focus = QApplication::focusWidget();
    const int panel = panelOf(focus);
    if (panel >= 0 && (panel != m_active || !m_loaded))
        panelFocused(panel);
    refreshEditMenu();
}

// The Edit menu's keys belong to the panels' items; in an address box they are the box's own.
void fMain::refreshEditMenu()
{
    QWidget* focus = focusWidget();
    if (!focus || qobject_cast<QMenuBar*>(focus) || qobject_cast<QMenu*>(focus))
        return;
    const int panel = panelOf(focus);
    QComboBox* address = panel >= 0 ? GetBrivoBR(panel)->addressBox() : nullptr;
    ui->mnuEdit->setEnabled(address && focus != address && !address->isAncestorOf(focus));
}

void fMain::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && m_loaded) {
        refreshMailTimer();
        refreshEditMenu();
    }
    QMainWindow::changeEvent(event);
}

void fMain::panelFocused(int index)
{
    m_active = index;
    GetBrivoBR(1 - index)->ThisLostFocus();
    GetBrivoBR(index)->ThisGotFocus();
    RefreshViewChecks();
}

void fMain::GoToNextPanel()
{
    const int next = 1 - m_active;
    panelFocused(next);
    GetBrivoBR(next)->folderView()->itemView()->setFocus();
    refreshEditMenu();
}

void fMain::onPanelProperty(const QString& title, bool back, bool forward, bool up)
{
    setWindowTitle(title.isEmpty() ? QStringLiteral("Duopane") : title);
    m_actions.value(QStringLiteral("mnuViewGo(0)"))->setEnabled(back);
    m_actions.value(QStringLiteral("mnuViewGo(1)"))->setEnabled(forward);
    m_actions.value(QStringLiteral("mnuViewGo(2)"))->setEnabled(up);
    RefreshFileCommands(0, QString());
}

void fMain::onOpenArchive(int index, const QString& url)
{
    // An archive the archiver cannot browse opens as "Execute &Link" opens a file: with its
    // default application.
    if (!pack().OpenArchive(url, unpackFolder(index, mmFile::ParentPart(url)), this))
        mmShellExe::OpenDocument(url, false);
}

void fMain::onOpenFTP(const QString& url)
{
    if (!m_ftp->IsBusy())
        m_ftp->FTPConnectEx(url, this);
}

void fMain::OpenAddresses(const QStringList& addresses)
{
    for (const QString& address : addresses) {
        const bool site = address.startsWith(QLatin1String("sftp://"), Qt::CaseInsensitive)
            || address.startsWith(QLatin1String("ftps://"), Qt::CaseInsensitive)
            || address.startsWith(QLatin1String("ftpes://"), Qt::CaseInsensitive);
        if (site)
            onOpenFTP(address);
        else
            GetBrivoBR(m_active)->NavigateTV(address);
    }
    if (isMinimized())
        showNormal();
    raise();
    activateWindow();
}

void fMain::SwapPanels()
{
    BrivoFolderBrowser* left = GetBrivoBR(0);
    BrivoFolderBrowser* right = GetBrivoBR(1);
    const platform::ItemIdList rightPidl = right->SelFolder_Pidl();
    const QString rightUrl = right->SelFolder_URL();
    if (!left->SelFolder_Pidl().isNull())
        right->NavigateTV(left->SelFolder_Pidl());
    else if (!left->SelFolder_URL().isEmpty())
        right->NavigateTV(left->SelFolder_URL());
    if (!rightPidl.isNull())
        left->NavigateTV(rightPidl);
    else if (!rightUrl.isEmpty())
        left->NavigateTV(rightUrl);
}

void fMain::onSplitterMoved()
{
    const QList<int> sizes = ui->InVisLine->sizes();
    const int total = sizes.value(0) + sizes.value(1);
    if (total <= 0)
        return;
    m_splitFactor = qBound(5, qRound(100.0 * sizes.value(0) / total), 95);
    applySplit();
}

void fMain::applySplit()
{
    const int total = qMax(100, ui->InVisLine->width() - ui->InVisLine->handleWidth());
    const int left = qRound(total * m_splitFactor / 100.0);
    ui->InVisLine->setSizes({left, total - left});
}

void fMain::recordWindow()
{
    AppSettingsRecord& s = AppSettings();
    for (int i = 0; i < 2; ++i) {
        const QString folder = panelFolderToSave(i);
        if (!folder.isEmpty())   // a panel on a web page or the Desktop keeps the folder stored before
            s.Folder[i] = folder;
        s.Style[i] = GetBrivoBR(i)->Style();
        s.Tree[i] = GetBrivoBR(i)->TreeVisible() ? 1 : 0;
        s.SortColumn[i] = GetBrivoBR(i)->SortColumn();
        s.SortOrder[i] = GetBrivoBR(i)->SortOrder() == Qt::DescendingOrder ? 1 : 0;
    }
    s.SplitFactor = m_splitFactor;
    s.WindowState = isMinimized() ? 0 : isMaximized() ? 2 : 0;
    if (isMinimized() || isMaximized())
        showNormal();   // its state changes at once; the platform draws it later
    const QRect bounds = normalGeometry().isValid() ? normalGeometry() : geometry();
    s.Left = twips(bounds.x());
    s.Top = twips(bounds.y());
    s.Width = twips(bounds.width());
    s.Height = twips(bounds.height());
}

void fMain::SaveSettings()
{
    recordWindow();
    mSettings::SaveSettings();
}

void fMain::showEvent(QShowEvent* event)
{
    if (!m_loaded && !m_loading) {
        m_loading = true;
        Form_Load();
        m_loading = false;
        m_loaded = true;
        // A close asked for while the window loaded (events run meanwhile) is carried out now.
        if (m_closeAsked)
            QTimer::singleShot(0, this, &QWidget::close);
    }
    QMainWindow::showEvent(event);
    applySplit();
    probe("duopane: main window shown\n");
}

void fMain::Form_Load()
{
    const AppSettingsRecord& s = AppSettings();
    // The window opens where and as large as it was left, kept on a screen that got smaller.
    if (s.Width > 0 && s.Height > 0)
        setGeometry(onScreen(QRect(pixels(s.Left), pixels(s.Top), pixels(s.Width), pixels(s.Height))));
    if (s.WindowState == 2)
        setWindowState(windowState() | Qt::WindowMaximized);
    m_splitFactor = s.SplitFactor >= 5 && s.SplitFactor <= 95 ? s.SplitFactor : 50;
    QString temp = mStartup::TempFolder();
    m_ftp->SetTempDir(temp);
    // Before the panels load their folders: a new font makes a panel read its folder again.
    applyFontAndColours();
    for (int i = 0; i < 2; ++i) {
        BrivoFolderBrowser* panel = GetBrivoBR(i);
        panel->Activate();
        panel->SetTempDir(temp);
        panel->SwitchView(s.Style[i]);
        panel->SetOpenOneClick(s.OpenOneClick);
        panel->SetTreeVisible(s.Tree[i] != 0);
        panel->SetSort(s.SortColumn[i], s.SortOrder[i] ? Qt::DescendingOrder : Qt::AscendingOrder);
        // Each panel starts in its saved folder, or in the home folder when that is gone. One on a
        // share that may hang shows the home folder until the share has answered: the window
        // shows at once. A quit before the panel got there keeps the folder it was going to.
        const QString saved = s.Folder[i];
        const bool mayHang = platform::MayHang(saved);
        const QString start = mayHang || mmFile::IsFolder(saved) ? saved : QDir::homePath() + u'/';
        panel->SetURL(mayHang ? QDir::homePath() + u'/' : start);
        if (mayHang)
            panel->SetURL(saved);
        AppSettings().Folder[i] = start;
    }
    m_console->clearEditText();
    BuildUserMenu();
    RefreshFileCommands(0, QString());
    // The mail object asks the desktop for its mail program, a process start: it comes right after
    // the window shows instead of before, with the network status the Internet commands follow.
    QTimer::singleShot(0, this, &fMain::RefreshInternetCommands);
    panelFocused(0);
}

void fMain::applyFontAndColours()
{
    AppSettingsRecord& s = AppSettings();
    if (s.FontName.isEmpty() || s.FontSize == 0)
        return;
    for (quint32* handle : {&s.hFontLarge, &s.hFontSmall}) {
        if (*handle)
            platform::DeleteFontHandle(*handle);
    }
    s.hFontLarge = platform::CreateFontHandle(QFont(s.FontName, s.FontSize));
    s.hFontSmall = platform::CreateFontHandle(QFont(s.FontName, 8));
    if (m_pack)
        m_pack->SetFont(s.FontName, s.hFontSmall);
    m_ftp->SetFont(s.FontName, s.hFontSmall);
    if (m_mail)
        m_mail->SetFont(s.FontName, s.hFontSmall);
    for (int i = 0; i < 2; ++i)
        GetBrivoBR(i)->SetFontColor(s.FontName, s.hFontLarge, s.hFontSmall, quint32(s.PanelBackColor), quint32(s.PanelForeColor));
}

void fMain::closeEvent(QCloseEvent* event)
{
    if (m_loading) {
        m_closeAsked = true;
        event->ignore();
        return;
    }
    if (!m_shutDown) {
        m_shutDown = true;
        shutdown();
        probe("duopane: shut down\n");
    }
    event->accept();
}

void fMain::shutdown()
{
    AppSettingsRecord& s = AppSettings();
    tmrCheckMail.stop();
    {
        // The values saved here reach the disk in one write per hive: a quit waits for no more.
        const platform::registry::WriteBatch batch;
        SaveSettings();
        mSettings::RestoreFolderOptions();
    }
    hide();
    for (quint32* font : {&s.hFontSmall, &s.hFontLarge}) {
        if (*font) {
            platform::DeleteFontHandle(*font);
            *font = 0;
        }
    }
    mStartup::EmptyTempFolder();
    for (int i = 0; i < 2; ++i)
        GetBrivoBR(i)->Terminate(i == 1);
    mStartup::UnloadAllWindows(this);
}

cBrivoPack& fMain::pack()
{
    if (!m_pack) {
        m_pack = std::make_unique<cBrivoPack>();
        m_pack->SetTempDir(mStartup::TempFolder());
        const AppSettingsRecord& s = AppSettings();
        if (s.hFontSmall)
            m_pack->SetFont(s.FontName, s.hFontSmall);
    }
    return *m_pack;
}

bool fMain::packBusy() const
{
    return m_pack && m_pack->IsBusy();
}

// ---- Mail timer ------------------------------------------------------------------------------------

cBrivoMailEx& fMain::mail()
{
    if (!m_mail) {
        m_mail = std::make_unique<cBrivoMailEx>();
        const AppSettingsRecord& s = AppSettings();
        if (s.hFontSmall)
            m_mail->SetFont(s.FontName, s.hFontSmall);
    }
    return *m_mail;
}

void fMain::refreshMailTimer()
{
    // A running timer keeps its phase: refreshes come with every opening of the Internet menu.
    if (mail().CheckTime() > 0 && mDialUpNet::Online()) {
        if (!tmrCheckMail.isActive())
            tmrCheckMail.start(60000);
    } else {
        tmrCheckMail.stop();
    }
}

void fMain::mailTick()
{
    if (++m_mailMinutes < mail().CheckTime())
        return;
    m_mailMinutes = 0;
    RefreshInternetCommands();
    if (mDialUpNet::Online() && !mail().IsBusy())
        checkMail(false);
}
