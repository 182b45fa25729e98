// The main window's commands: one table of menu items and toolbar buttons with their handlers,
// and the refreshes that keep their enabled states in step with the active panel.
#include "app/fMain.h"

#include "app/AppSettings.h"
#include "app/fAboutDuopn.h"
#include "app/fAboutPlugIn.h"
#include "app/fConfig.h"
#include "app/fCompDirs.h"
#include "app/find/fFind.h"
#include "app/mStartup.h"
#include "archiver/cBrivoPack.h"
#include "common/mmFile.h"
#include "folderbrowser/BrivoFolderBrowser.h"
#include "ftp/cBrivoFTP.h"
#include "mail/cBrivoMailEx.h"
#include "platform/browser/ShellFolderView.h"
#include "platform/core/FolderListing.h"
#include "platform/core/MountTable.h"
#include "platform/core/SystemFolders.h"
#include "platform/launch/Launch.h"
#include "platform/launch/MailHandOff.h"
#include "platform/prompt/SystemMessageBox.h"

#include "ui_fMain.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QShortcut>
#include <QStandardPaths>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>

#include <functional>

// One row per command; setupCommands turns each row into a QAction in its menu, and onto a toolbar
// when one is named, filed in m_actions under the row's name. The table order is the order of the
// menu items and buttons.
struct fMain::CommandRow {
    const char* name;       // the menu item's control name, the command's key
    char menu;              // F files, E edit, C command, I internet, V view, H help
    // May carry an '&' mnemonic; shownKey, when set, is appended after a tab.
    const char* caption;
    const char* shortcut;   // a real shortcut; "" for none
    const char* shownKey;   // a key the focused window handles itself, shown beside the caption
    char toolbar;           // C, I or V: the toolbar of the button; 0 for none
    // Used only when toolbar is set; menu-only rows leave it empty.
    const char* toolTip;
    const char* icon;       // theme icon name
    // Gets the window; runs from the menu item, the button, the shortcut and, with keyWhenGreyed,
    // from the greyed key.
    std::function<void(fMain&)> run;
    // The separator goes into the row's own menu, right after its item.
    bool separatorAfter = false;
    // The key of a greyed command never reaches the focused window as another key (Ctrl+F2 is no
    // F2); with this set it runs the command, which says why it does nothing.
    bool keyWhenGreyed = false;
};

namespace {

// Dereferences the panel of ActivePanel() without a check, so every caller needs both panels to
// exist.
BrivoFolderBrowser& active(fMain& w)
{
    return *w.GetBrivoBR(w.ActivePanel());
}

// Where a terminal or a search starts: the active panel's folder, else the home folder.
QString workFolder(fMain& w)
{
    // A panel on a page or a virtual folder gives the home folder with a slash appended, e.g.
    // "/home/u/".
    const QString url = active(w).SelFolder_URL();
    // Both tests must pass: a drive path while the panel shows something other than a folder still
    // falls back to home.
    return mmFile::IsDrivePath(url) && active(w).ShowsFolder() ? url : QDir::homePath() + u'/';
}

// $TERMINAL is tried first, then x-terminal-emulator; a name counts only when it is found on PATH,
// and empty means neither was.
QString terminalProgram()
{
    const QString chosen = qEnvironmentVariable("TERMINAL");
    for (const QString& name : {chosen, QStringLiteral("x-terminal-emulator")}) {
        // An unset $TERMINAL gives an empty name, which is skipped rather than searched for.
        if (!name.isEmpty() && !QStandardPaths::findExecutable(name).isEmpty())
            return name;
    }
    return {};
}

// Information box with an OK button, titled with the program's name.
void say(const QString& text)
{
    platform::SystemMessageBox(text, QStringLiteral("Duopane"), platform::MB_OK | platform::MB_ICONINFORMATION);
}

} // namespace

// The table is built once, on the first call, and lives for the whole run. The lambdas wired in
// setupCommands and keepGreyedKey hold references to its rows, so the rows must stay where they
// are.
const QList<fMain::CommandRow>& fMain::commandTable()
{
    using W = fMain;
    // Names keep their menu indices with gaps (there is no mnuEditOperation(3)); everything looks
    // them up by name only. The style items do not match style numbers: item 1 runs style 2, item
    // 2 runs style 3 and item 3 runs style 1. Only the Unpack row sets keyWhenGreyed.
    static const QList<CommandRow> rows = {
        {"mnuFileOperation(0)", 'F', "&Rename...", "F2", "", 0, "", "edit-rename", [](W& w) { w.FileCommand(0); }},
        {"mnuFileOperation(1)", 'F', "Execute &Link", "F3", "", 0, "", "system-run", [](W& w) { w.FileCommand(1); }},
        {"mnuFileOperation(2)", 'F', "&Edit", "F4", "", 0, "", "accessories-text-editor", [](W& w) { w.FileCommand(2); }},
        {"mnuFileOperation(3)", 'F', "&Copy", "F6", "", 0, "", "edit-copy", [](W& w) { w.FileCommand(3); }},
        {"mnuFileOperation(4)", 'F', "&Move", "F7", "", 0, "", "go-next", [](W& w) { w.FileCommand(4); }},
        {"mnuFileOperation(5)", 'F', "&New Folder...", "F8", "", 0, "", "folder-new", [](W& w) { w.FileCommand(5); }},
        {"mnuFileOperation(6)", 'F', "&Property...", "F9", "", 0, "", "document-properties", [](W& w) { w.FileCommand(6); }},
        {"mnuFileOperation(7)", 'F', "&Delete", "", "Del", 0, "", "edit-delete", [](W& w) { w.sendKey(Qt::Key_Delete, {}); }, true},
        {"mnuFileExit", 'F', "E&xit", "", "", 0, "", "application-exit", [](W& w) { w.close(); }},
        {"mnuEditOperation(0)", 'E', "Cu&t", "", "Ctrl+X", 0, "", "edit-cut", [](W& w) { w.sendKey(Qt::Key_X, Qt::ControlModifier); }},
        {"mnuEditOperation(1)", 'E', "&Copy", "", "Ctrl+C", 0, "", "edit-copy", [](W& w) { w.sendKey(Qt::Key_C, Qt::ControlModifier); }},
        {"mnuEditOperation(2)", 'E', "&Paste", "", "Ctrl+V", 0, "", "edit-paste", [](W& w) { w.sendKey(Qt::Key_V, Qt::ControlModifier); }, true},
        {"mnuEditOperation(4)", 'E', "Select &All", "", "Ctrl+A", 0, "", "edit-select-all", [](W& w) { w.sendKey(Qt::Key_A, Qt::ControlModifier); }},
        {"mnuEditOperation(5)", 'E', "&Invert Selection", "Ctrl+I", "", 0, "", "", [](W& w) { active(w).InvertSelection(); }},
        {"mnuCmdCompDir", 'C', "Co&mpare Directory...", "Ctrl+M", "", 'C', "Compare Folder Contents  (Ctrl+M)...", "view-dual",
         [](W& w) { fCompDirs::Show(&w, w.GetBrivoBR(0)->SelFolder_URL(), w.GetBrivoBR(1)->SelFolder_URL()); }, true},
        {"mnuCmdPrint", 'C', "&Print Web Page/List Directory...", "Ctrl+P", "", 'C', "Print Web Page/List Directory (Ctrl+P)...", "document-print", [](W& w) { active(w).PrintEx(); }},
        {"mnuCmdSaveAs", 'C', "&Save Web Page As...", "", "", 'C', "Save Web Page As...", "document-save-as", [](W& w) { active(w).SaveAs(); }, true},
        {"mnuCmdFavorite(0)", 'C', "&Add to Favorite...", "", "", 'C', "Add to Favorite...", "bookmark-new", [](W& w) { active(w).AddFavoriteEx(); }},
        {"mnuCmdFavorite(1)", 'C', "O&rganize Favorite...", "", "", 'C', "Organize Favorite...", "bookmarks-organize", [](W& w) { active(w).OrgFavoriteEx(); }, true},
        {"mnuCmdNetDrive(0)", 'C', "&Connect Network Drive...", "", "", 'C', "Connect Network Drive...", "network-server", [](W& w) { w.connectNetworkDrive(); }},
        {"mnuCmdNetDrive(1)", 'C', "&Disconnect Network Drive...", "", "", 'C', "Disconnect Network Drive...", "network-offline", [](W& w) { w.disconnectNetworkDrive(); }, true},
        {"mnuCmdFind", 'C', "&Find Files/Folders/Text...", "Ctrl+F", "", 'C', "Find Files/Folders/Text (Ctrl+F)...", "system-search", [](W& w) { w.findFiles(); }},
        {"mnuCmdConsole", 'C', "&Open Console...", "", "", 'C', "Open Console...", "utilities-terminal", [](W& w) { w.openConsole(); }, true},
        {"mnuCmdPack(0)", 'C', "Pac&k (Compress)...", "Ctrl+F1", "", 'C', "Pack (Ctrl+F1,  Zip/LHA/CAB)", "package-x-generic", [](W& w) { w.PackCommand(0); }},
        {"mnuCmdPack(1)", 'C', "&Unpack (Decompress)...", "Ctrl+F2", "", 'C', "Unpack (Ctrl+F2, Zip/RAR/ARJ/LHA/CAB/TAR/ACE)", "extract-archive", [](W& w) { w.PackCommand(1); }, false, true},
        {"mnuInternetSub(0)", 'I', "Connect Dial-Up Networking...", "", "", 'I', "Connect Dial-up Networking...", "network-wired", [](W& w) { w.dialUp(); }, true},
        {"mnuInternetSub(2)", 'I', "Check E-mail...", "", "", 'I', "Check Email...", "mail-send-receive", [](W& w) { w.checkMail(false); }},
        {"mnuInternetSub(3)", 'I', "View E-mail...", "", "", 'I', "View Email...", "mail-read", [](W& w) { w.checkMail(true); }},
        {"mnuInternetSub(4)", 'I', "Send Files via E-mail...", "", "", 'I', "Send Selected Files via Email Attachment...", "mail-attachment", [](W& w) { w.SendSelectedFiles(); }, true},
        {"mnuInternetSub(6)", 'I', "F&TP...", "", "", 'I', "Connect FTP...", "folder-remote", [](W& w) { w.openFtp(); }},
        {"mnuViewConfig", 'V', "&Configuration...", "", "", 0, "", "preferences-system", [](W& w) { w.ShowConfig(app::fConfig::ToolTab); }, true},
        {"mnuViewGo(0)", 'V', "Go &Back", "Ctrl+B", "", 'V', "Go Back (Ctrl+B)", "go-previous", [](W& w) { active(w).GoBack(); }},
        {"mnuViewGo(1)", 'V', "Go For&ward", "Ctrl+W", "", 'V', "Go Forward  (Ctrl+W)", "go-next", [](W& w) { active(w).GoForward(); }},
        {"mnuViewGo(2)", 'V', "Go &Up", "Ctrl+U", "", 'V', "Go Up (Ctrl+U or Back Space)", "go-up", [](W& w) { active(w).GoUp(); }},
        {"mnuViewGo(3)", 'V', "&Swap Panels", "Ctrl+S", "", 'V', "Swap Panels (Ctrl+S)", "object-flip-horizontal", [](W& w) { w.SwapPanels(); }, true},
        {"mnuViewGo(5)", 'V', "Go To Drive &Root", "Ctrl+R", "", 'V', "Go To Drive Root (Ctrl+R)", "drive-harddisk", [](W& w) { active(w).GoToDriveRoot(); }},
        {"mnuViewGo(6)", 'V', "Go To Next &Drive", "F11", "", 'V', "Go To Next Drive  (F11)", "media-removable", [](W& w) { active(w).GoToNextDrive(); }},
        {"mnuViewGo(7)", 'V', "Go To Next &Panel", "F12", "", 'V', "Go To Next Panel  (F12)", "view-restore", [](W& w) { w.GoToNextPanel(); }, true},
        {"mnuViewGo(9)", 'V', "&Refresh Panel", "F5", "", 'V', "Refresh Panel (F5)", "view-refresh", [](W& w) { active(w).Reload(); }},
        {"mnuViewGo(10)", 'V', "S&top Browsing", "", "", 'V', "Stop Browsing", "process-stop", [](W& w) { active(w).StopEx(); }, true},
        {"mnuViewStyle(0)", 'V', "L&arge Icons", "", "", 0, "", "view-list-icons", [](W& w) { w.SetViewStyle(0); }},
        {"mnuViewStyle(1)", 'V', "&Small Icons", "", "", 0, "", "view-list-compact", [](W& w) { w.SetViewStyle(2); }},
        {"mnuViewStyle(2)", 'V', "&List", "", "", 0, "", "view-list", [](W& w) { w.SetViewStyle(3); }},
        {"mnuViewStyle(3)", 'V', "&Details", "", "", 0, "", "view-list-details", [](W& w) { w.SetViewStyle(1); }},
        {"mnuViewStyle(4)", 'V', "&Thumbnail", "", "", 0, "", "view-preview", [](W& w) { w.SetViewStyle(4); }},
        {"mnuHelpSub(0)", 'H', "&Contents and License...", "", "", 0, "", "help-contents", [](W& w) { w.showReadMe(); }, true},
        {"mnuHelpSub(2)", 'H', "&Bug Report or Request...", "", "", 0, "", "mail-message-new", [](W& w) { w.reportBug(); }},
        {"mnuHelpSub(3)", 'H', "&Home Page...", "", "", 0, "", "go-home", [](W& w) { active(w).NavigateWB(QString::fromLatin1(fAboutDuopn::HomePage)); }, true},
        {"mnuHelpSub(5)", 'H', "&About Duopane...", "", "", 0, "", "help-about", [](W& w) { fAboutDuopn::ShowFromHelp(&w, w.aboutLinks()); }},
        {"mnuHelpSub(6)", 'H', "&About Plug-Ins...", "", "", 0, "", "help-about", [](W& w) { w.showPlugIns(); }},
    };
    return rows;
}

// Needs the table to have run before any refresh, because the refreshes call setEnabled on
// m_actions.value(name) without a null check.
void fMain::setupCommands()
{
    // Every row's menu letter is one of these six; any other letter would give a null menu.
    const QHash<char, QMenu*> menus = {{'F', ui->mnuFile}, {'E', ui->mnuEdit}, {'C', ui->mnuCmd},
                                       {'I', ui->mnuInternet}, {'V', ui->mnuView}, {'H', ui->mnuHelp}};
    // Rows name only C, I, V or 0 as their toolbar, so bars.value is reached only for these three.
    const QHash<char, QToolBar*> bars = {{'C', ui->tBarCmd}, {'I', ui->tBarInt}, {'V', ui->tBarView}};
    // Themes without a picture for a command still give its button one. The style decodes every
    // size of a picture it hands out, so the fallback is made once, not per command.
    const QIcon buttonFallback = style()->standardIcon(QStyle::SP_FileDialogContentsView);
    for (const CommandRow& row : commandTable()) {
        QString caption = QString::fromUtf8(row.caption);
        // The key shown after the tab is text only and sets no shortcut. For example "Cu&t"
        // becomes "Cu&t\tCtrl+X", and Ctrl+X still reaches the focused widget as typed.
        if (*row.shownKey)
            caption += u'\t' + QString::fromLatin1(row.shownKey);
        // Menu-only rows get no fallback, so they stay without a picture when the theme has none.
        const QIcon icon = QIcon::fromTheme(QString::fromLatin1(row.icon), row.toolbar ? buttonFallback : QIcon());
        QAction* action = menus.value(row.menu)->addAction(icon, caption);
        action->setObjectName(QString::fromLatin1(row.name));
        if (*row.shortcut) {
            action->setShortcut(QKeySequence(QString::fromLatin1(row.shortcut)));
            keepGreyedKey(action, row);
        }
        // The row is captured by reference, which holds because the row sits in the static table.
        connect(action, &QAction::triggered, this, [this, &row] { row.run(*this); });
        if (row.toolbar) {
            bars.value(row.toolbar)->addAction(action);
            // The toolbar button shows the action's tooltip, which is the longer text with the key
            // in brackets.
            action->setToolTip(QString::fromUtf8(row.toolTip));
        }
        if (row.separatorAfter)
            menus.value(row.menu)->addSeparator();
        // Keyed by the row's name, which Command() and the refreshes use.
        m_actions.insert(action->objectName(), action);
    }
    // The five style items become checkable only after the table has made them; RefreshViewChecks
    // keeps exactly one of them checked.
    for (int style = 0; style < 5; ++style)
        m_actions.value(QStringLiteral("mnuViewStyle(%1)").arg(style))->setCheckable(true);
    // The User Menu button is not in the table, so it lands after all the table's buttons on
    // tBarCmd.
    QAction* user = ui->tBarCmd->addAction(QIcon::fromTheme(QStringLiteral("user-bookmarks")), QStringLiteral("User Menu..."));
    user->setObjectName(QStringLiteral("UserMenu"));
    user->setToolTip(QStringLiteral("User Menu..."));
    connect(user, &QAction::triggered, this, [this] { userMenuAsked(true); });
    m_actions.insert(user->objectName(), user);
    // Opening the menu from the menu bar goes through userMenuAsked(false), which can turn an
    // empty menu into the configuration dialog.
    connect(ui->mnuUserMenu, &QMenu::aboutToShow, this, [this] { userMenuAsked(false); });
    // Ctrl+L, as in browsers: the keyboard goes to the active panel's address box.
    QAction* address = new QAction(this);
    address->setObjectName(QStringLiteral("GoToAddress"));
    address->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    // Added to the window itself, with no menu item, so the shortcut works anywhere in the window.
    addAction(address);
    connect(address, &QAction::triggered, this, [this] { GetBrivoBR(m_active)->FocusAddress(); });
    m_actions.insert(address->objectName(), address);
    m_console = new QComboBox(this);
    m_console->setObjectName(QStringLiteral("cmbConsole"));
    m_console->setEditable(true);
    // Entries typed at the console are also placed in sorted order by RunConsoleLine, which looks
    // for an existing entry first.
    m_console->setInsertPolicy(QComboBox::InsertAlphabetically);
    m_console->setToolTip(QStringLiteral("Console Command"));
    m_console->setMinimumWidth(160);
    ui->tBarConsole->addWidget(m_console);
    // Enter in the combo's editor runs the text as it stands.
    connect(m_console->lineEdit(), &QLineEdit::returnPressed, this, [this] { RunConsoleLine(m_console->currentText()); });
    // A count of 0 makes RefreshFileCommands ask the active panel for its selection, so the File
    // menu is correct whenever it opens.
    connect(ui->mnuFile, &QMenu::aboutToShow, this, [this] { RefreshFileCommands(0, QString()); });
    connect(ui->mnuView, &QMenu::aboutToShow, this, &fMain::RefreshViewChecks);
}

// While an action is disabled Qt ignores its shortcut, so the key would reach the focused widget
// as an ordinary key. This QShortcut takes the same key only while the action is disabled, which
// keeps exactly one of the two live at a time.
void fMain::keepGreyedKey(QAction* action, const CommandRow& row)
{
    auto* greyed = new QShortcut(action->shortcut(), this);
    // Starts as the mirror image of the action's current state.
    greyed->setEnabled(!action->isEnabled());
    // Follows every later enable or disable of the action, so the two never claim the key
    // together.
    connect(action, &QAction::enabledChanged, greyed, [greyed](bool enabled) { greyed->setEnabled(!enabled); });
    // Without keyWhenGreyed the shortcut still swallows the key and does nothing. With it, the
    // command runs anyway so it can say why it cannot act.
    if (row.keyWhenGreyed && row.run)
        connect(greyed, &QShortcut::activated, this, [this, &row] { row.run(*this); });
}

QMenu* fMain::UserMenu() const
{
    return ui->mnuUserMenu;
}

// The target is the other panel's folder: with panel 0 active, the operation receives panel 1's
// SelFolder_URL.
void fMain::FileCommand(int index)
{
    int operation = index;
    active(*this).FileOperation(operation, GetBrivoBR(1 - m_active)->SelFolder_URL());
}

// Each step can stop the command without a word: the archiver is busy, the panel shows no folder,
// or nothing is selected.
void fMain::PackCommand(int index)
{
    if (packBusy())
        return;
    BrivoFolderBrowser& panel = active(*this);
    const QString folder = panel.SelFolder_URL();
    if (!panel.ShowsFolder())
        return;
    QString list;
    // The names come back in one string separated by CRLF, and the count comes back as the result.
    const int count = panel.GetSelectedFileList(list);
    if (count == 0)
        return;
    // The first selected name is joined directly onto the panel's folder.
    const QString first = folder + list.section(QStringLiteral("\r\n"), 0, 0);
    if (index == 0) {
        if (!pack().CanCreateArchive())
            return;
        // The archive is named after the folder and placed inside it. For example "/home/u/docs/"
        // gives "/home/u/docs/docs.zip", while a drive root gives "New.zip" at the root.
        const QString archive = mmFile::IsDriveRoot(folder)
            ? folder + QStringLiteral("New.zip")
            : folder + mmFile::LastPart(mmFile::StripTrailingSeparator(folder)) + QStringLiteral(".zip");
        // The whole CRLF list goes to the archiver, relative to the folder.
        pack().CreateArchive(archive, folder, list, this);
    } else {
        // By name, or by content when the name says nothing: the check CanOpenArchive makes.
        if (count == 1 && cBrivoPack::KindOfFile(first) == 0) {
            // A single non-archive is reported in the panel's status line rather than in a box.
            panel.ShowStatusText(mmFile::SingleQuoted(mmFile::LastPart(mmFile::StripTrailingSeparator(first)))
                                 + QStringLiteral(" is no archive !!!"));
            return;
        }
        // A selection of several items makes Unpack do nothing.
        if (count != 1 || !pack().CanOpenArchive(first, nullptr, true))
            return;
        // The archive's files go to the other panel's folder unless the user picks another.
        pack().OpenArchive(first, unpackFolder(m_active, folder), this);
    }
}

// Panel 0 looks at panel 1 and the other way round; a page or a virtual folder in the other panel
// gives the fallback.
QString fMain::unpackFolder(int panel, const QString& fallback) const
{
    const BrivoFolderBrowser* other = GetBrivoBR(1 - panel);
    return other->ShowsFolder() ? other->SelFolder_URL() : fallback;
}

// Edit-menu and Delete commands act through the keys the focused widget already handles, so each
// widget keeps its own meaning for Ctrl+C and similar keys.
void fMain::sendKey(int key, Qt::KeyboardModifiers modifiers)
{
    // The focused window handles the key as if it were typed; a panel's folder view otherwise.
    QWidget* target = QApplication::focusWidget();
    // Focus outside this window, or none at all, sends the key to the active panel's item view.
    if (!target || !isAncestorOf(target))
        target = active(*this).folderView()->itemView();
    // A press and its release are both sent, as for a real keystroke.
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers);
    QApplication::sendEvent(target, &press);
    QApplication::sendEvent(target, &release);
}

void fMain::SetViewStyle(int style)
{
    BrivoFolderBrowser& panel = active(*this);
    panel.SwitchView(style);
    // The menu checks follow the panel's new style immediately.
    RefreshViewChecks();
}

// Maps a style back to its menu item, the inverse of the table's lambdas. For example style 2
// checks item 1 (Small Icons) and style 1 checks item 3 (Details).
void fMain::RefreshViewChecks()
{
    static const int itemOfStyle[] = {0, 3, 1, 2, 4};
    const int style = active(*this).Style();
    // A style outside 0 to 4 checks the first item.
    const int checked = style >= 0 && style <= 4 ? itemOfStyle[style] : 0;
    for (int item = 0; item < 5; ++item)
        m_actions.value(QStringLiteral("mnuViewStyle(%1)").arg(item))->setChecked(item == checked);
}

// The count and name come from a panel's report; a count of 0 means none was given and the panel
// is asked.
void fMain::RefreshFileCommands(int count, const QString& name)
{
    BrivoFolderBrowser& panel = active(*this);
    const QString url = panel.SelFolder_URL();
    auto enable = [this](const char* command, bool on) { m_actions.value(QString::fromLatin1(command))->setEnabled(on); };
    // Save As works only for web pages; the scheme test ignores case.
    enable("mnuCmdSaveAs", url.startsWith(u"http://", Qt::CaseInsensitive) || url.startsWith(u"https://", Qt::CaseInsensitive));
    // Go To Drive Root needs a drive path.
    enable("mnuViewGo(5)", mmFile::IsDrivePath(url));
    // Away from the shell's folders (a page) the file commands rest, each on its own: the menu
    // itself, with Exit, stays open.
    const bool shell = !panel.SelFolder_Pidl().isNull() || mmFile::IsUncPath(url);
    for (int item = 0; item < 5; ++item)
        enable(QStringLiteral("mnuViewStyle(%1)").arg(item).toLatin1().constData(), shell);
    // The early return leaves Compare and the Pack commands in whatever state they had before.
    if (!shell) {
        for (int item = 0; item <= 7; ++item)
            enable(QStringLiteral("mnuFileOperation(%1)").arg(item).toLatin1().constData(), false);
        return;
    }
    // The panels say what they show and list; the disk is not asked (a share may hang).
    const bool f0 = GetBrivoBR(0)->ShowsFolder();
    const bool f1 = GetBrivoBR(1)->ShowsFolder();
    const bool fa = panel.ShowsFolder();
    // Without a report, the panel is asked: the first selected name decides what Pack may take,
    // however many are selected.
    QString one = name;
    // The name written by GetSelectedCount is replaced by FirstSelectedName right after.
    if (count == 0) {
        count = panel.GetSelectedCount(one);
        one = panel.FirstSelectedName();
    }
    const QString selected = mmFile::AddTrailingSeparator(url) + one;
    // A row of -1 (no name, or a name the model lacks) makes every file and folder test false.
    const int row = one.isEmpty() ? -1 : panel.folderView()->model().rowOfName(one);
    const bool isFile = fa && row >= 0 && !panel.folderView()->model().isFolder(row);
    // Execute Link and Edit need exactly one plain file.
    const bool file = count == 1 && isFile;
    // Rename takes one item, in a real folder only.
    enable("mnuFileOperation(0)", count == 1 && fa);
    // Properties also work in a shell folder that is not a real folder, as long as it has a pidl.
    enable("mnuFileOperation(6)", count > 0 && (fa || !panel.SelFolder_Pidl().isNull()));
    enable("mnuFileOperation(7)", count > 0 && fa);
    // Copy and Move write into the other panel, so both panels must show folders.
    enable("mnuFileOperation(3)", count > 0 && f0 && f1);
    enable("mnuFileOperation(4)", count > 0 && f0 && f1);
    enable("mnuFileOperation(5)", fa);
    enable("mnuFileOperation(1)", file);
    enable("mnuFileOperation(2)", file);
    enable("mnuCmdCompDir", f0 && f1);
    // Several items are packed; one archive is unpacked.
    const bool ok = !packBusy() && (isFile || (fa && row >= 0 && panel.folderView()->model().isFolder(row)));
    // By name, or by content when the name says nothing: the check CanOpenArchive makes. A file on
    // a share that may hang is taken by its name: its content is not read on the window's thread.
    const bool archive = count == 1 && isFile
        && (platform::MayHang(selected) ? mmFile::IsArchiveName(selected) : cBrivoPack::KindOfFile(selected) != 0);
    // Pack and Unpack exclude each other. One zip selected enables only Unpack; two items with a
    // zip first give archive false, so Pack is enabled.
    enable("mnuCmdPack(0)", !archive && count != 0 && ok && pack().CanCreateArchive());
    enable("mnuCmdPack(1)", archive && ok);
}

// ---- Commands that start other programs ----------------------------------------------------------

void fMain::RunConsoleLine(const QString& text)
{
    // An empty line starts nothing and leaves the history alone.
    if (text.isEmpty())
        return;
    const QString terminal = terminalProgram();
    if (terminal.isEmpty()) {
        say(QStringLiteral("No terminal emulator is set up: install one, or name it in $TERMINAL."));
        return;
    }
    // The line goes to the user's shell exactly as typed; the shell stays open afterwards.
    const QString shell = qEnvironmentVariable("SHELL", QStringLiteral("/bin/sh"));
    // The arguments are terminal -e shell -c "line\nexec "$SHELL"". After the line, exec replaces
    // the -c shell with an interactive one, so the window stays open.
    QProcess::startDetached(terminal, {QStringLiteral("-e"), shell, QStringLiteral("-c"),
                                       text + QStringLiteral("\nexec \"$SHELL\"")});
    // A line already in the history is selected again, not added a second time.
    const int entry = m_console->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (entry >= 0) {
        m_console->setCurrentIndex(entry);
    } else {
        // Finds the first entry that is not smaller by QString's case-sensitive order. For
        // example, with "cd" and "ls" present, "git" goes in at position 1.
        int at = 0;
        while (at < m_console->count() && m_console->itemText(at) < text)
            ++at;
        m_console->insertItem(at, text);
        m_console->setCurrentIndex(at);
    }
}

void fMain::openConsole()
{
    const QString terminal = terminalProgram();
    if (terminal.isEmpty()) {
        say(QStringLiteral("No terminal emulator is set up: install one, or name it in $TERMINAL."));
        return;
    }
    // The terminal starts in the active panel's folder, or in home.
    QProcess::startDetached(terminal, {}, workFolder(*this));
}

void fMain::findFiles()
{
    // The dialog gets a getter, not a panel, so every use reads whichever panel is active at that
    // moment.
    fFind::Show(this, [this] { return GetBrivoBR(m_active); });
}

void fMain::showReadMe()
{
    // Nothing happens when the file is missing; otherwise the active panel opens its canonical
    // path.
    const QString readMe = platform::ProgramDataFolder() + QStringLiteral("ReadMe.htm");
    if (QFileInfo(readMe).isFile())
        active(*this).NavigateWB(QFileInfo(readMe).canonicalFilePath());
}

void fMain::reportBug()
{
    // The body carries the build's version numbers from the three version macros.
    const QString body = QStringLiteral("Duopane %1.%2.%3 on Linux")
                             .arg(DUOPANE_VERSION_MAJOR).arg(DUOPANE_VERSION_MINOR).arg(DUOPANE_VERSION_REVISION);
    QUrl mail(QStringLiteral("mailto:bugs@duopane.example.org"));
    mail.setQuery(QStringLiteral("subject=Bug Report/Requests/Comments&body=") + body);
    // The desktop's mail handler gets the subject and body as query items.
    platform::OpenWithDesktop(mail.toString());
}

AboutLinks fMain::aboutLinks()
{
    // Both callbacks act on this window: the first opens a target in the active panel, the second
    // starts a bug report.
    return {[this](const QString& target) { active(*this).NavigateWB(target); }, [this] { reportBug(); }};
}

void fMain::showPlugIns()
{
    fAboutPlugIn::Show(this, aboutLinks());
}

void fMain::SendSelectedFiles()
{
    // Files only, in the panel's order; folders and items that are not plain files stay behind.
    BrivoFolderBrowser& panel = active(*this);
    const QString url = panel.SelFolder_URL();
    QStringList files;
    if (panel.ShowsFolder()) {
        const platform::ShellFolderView& view = *panel.folderView();
        // Rows in the view's selection order; empty names and paths that are not files are
        // skipped.
        for (const int row : view.selectedRows()) {
            const QString name = view.model().name(row);
            const QString path = mmFile::AddTrailingSeparator(url) + name;
            if (!name.isEmpty() && mmFile::IsFile(path))
                files << path;
        }
    }
    // A message is handed off even when the list is empty.
    auto* handOff = new platform::MailHandOff(mStartup::TempFolder(), this);
    connect(handOff, &platform::MailHandOff::finished, this, [handOff](platform::MailResult result) {
        // The hand-off deletes itself only after it has reported back.
        handOff->deleteLater();
        if (result == platform::MailResult::NoMailProgram)
            say(QStringLiteral("No mail program is set up: neither xdg-email nor xdg-open could start one.\r\n"
                               "Install a mail program and make it the desktop's default for e-mail."));
    });
    // The subject and body are each a single space.
    handOff->send(QStringLiteral(" "), QStringLiteral(" "), files);
}

void fMain::checkMail(bool view)
{
    // The mail object is made on first use; a request while it is busy is ignored.
    if (mail().IsBusy())
        return;
    if (view)
        mail().ViewMail();
    else
        mail().CheckMail();
}

void fMain::openFtp()
{
    // A request while a transfer is busy is ignored; an empty address opens the FTP window without
    // a target.
    if (m_ftp->IsBusy())
        return;
    m_ftp->FTPConnectEx(QString(), this);
}

// ---- The user menu ---------------------------------------------------------------------------------

void fMain::BuildUserMenu()
{
    // The menu is rebuilt from scratch, so stale items go away.
    QMenu* menu = ui->mnuUserMenu;
    menu->clear();
    const QString folder = platform::PrivateLinkFolder();
    QStringList files;
    // Entries that are folders or links to folders are skipped; everything else becomes an item.
    platform::ListFolder(folder, [&](const platform::FolderEntry& entry) {
        if (!entry.folder && !entry.linkedFolder)
            files.append(folder + entry.name);
    });
    for (const QString& path : files) {
        QAction* item = menu->addAction(mmFile::BaseName(mmFile::LastPart(path)));
        item->setData(path);
        connect(item, &QAction::triggered, this, [path] {
            // The file is checked again when clicked, since it may have gone since the menu was
            // built. A .desktop file is launched, and anything else is opened by the desktop's
            // handler.
            if (mmFile::IsFile(path)) {
                if (path.endsWith(u".desktop"))
                    platform::LaunchApplication(path);
                else
                    platform::OpenWithDesktop(path);
            }
        });
    }
    // The empty flag decides what userMenuAsked does next.
    m_userMenuEmpty = files.isEmpty();
    if (m_userMenuEmpty)
        menu->addAction(QStringLiteral("(no launchers in %1)").arg(folder))->setEnabled(false);
}

// When the menu opens from the menu bar it has already begun to drop down. The button has to open
// the menu itself.
void fMain::userMenuAsked(bool fromButton)
{
    QMenu* menu = ui->mnuUserMenu;
    if (m_userMenuEmpty) {
        if (!fromButton) {
            // an empty menu opens the configuration on its user menu tab instead of dropping down
            QTimer::singleShot(0, menu, &QMenu::close);
            QTimer::singleShot(0, this, [this] { ShowConfig(app::fConfig::UserMenuTab); });
            return;
        }
        // ShowConfig rebuilds the menu at its end, which updates m_userMenuEmpty; if it is still
        // empty there is nothing to show.
        ShowConfig(app::fConfig::UserMenuTab);
        if (m_userMenuEmpty)
            return;
    }
    // The menu bar opens the menu by itself, so only the button needs the popup below.
    if (!fromButton)
        return;
    QWidget* button = ui->tBarCmd->widgetForAction(Command(QStringLiteral("UserMenu")));
    if (auto* tool = qobject_cast<QToolButton*>(button)) {
        tool->setDown(true);
        // The button looks pressed until the menu hides. The single-shot connection stops handlers
        // from piling up over many openings.
        connect(menu, &QMenu::aboutToHide, tool, [tool] { tool->setDown(false); }, Qt::SingleShotConnection);
        menu->popup(tool->mapToGlobal(QPoint(0, tool->height())));
    }
}

void fMain::ShowConfig(int tab)
{
    app::ConfigTools tools;
    // The dialog reaches each component's own settings through these callbacks; the archiver and
    // mail objects are made only if a callback runs.
    tools.archiver = [this] { pack().Configure(); };
    tools.mail = [this] { mail().Configure(); };
    tools.ftp = [this] { m_ftp->Configure(); };
    app::fConfig config(std::move(tools), this);
    config.SetTab(tab);
    config.ShowModal();
    // Fonts, colours, the mail timer and the one-click setting of both panels are reapplied only
    // when something changed.
    if (config.IsChanged()) {
        applyFontAndColours();
        refreshMailTimer();
        for (int i = 0; i < 2; ++i)
            GetBrivoBR(i)->SetOpenOneClick(AppSettings().OpenOneClick);
    }
    // The user menu is rebuilt even when nothing changed, since the dialog's user menu tab can
    // change the links folder.
    BuildUserMenu();
}
