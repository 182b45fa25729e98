#include "foldertree/BrivoFolderTreeView.h"

#include "ui_BrivoFolderTreeView.h"

#include "common/mmFile.h"
#include "common/ui/mmShellMenu.h"
#include "common/ui/mmWindow.h"
#include "platform/core/FileName.h"
#include "platform/core/OffThread.h"
#include "platform/shell/FileTypes.h"
#include "platform/shell/ShellChangeHub.h"
#include "platform/shell/ShellNamespace.h"
#include "platform/shell/ShellTypes.h"
#include "platform/ui/shell/SystemImageList.h"
#include "shellnotify/BrivoShellNotify.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QSet>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <algorithm>

using namespace platform;

namespace {

constexpr int ParamRole = Qt::UserRole;
// Looks are asked for this many nodes at a time: a few on a share that may hang, where each takes
// seconds, many elsewhere.
constexpr int LooksPerRead = 64;
constexpr int HangingLooksPerRead = 4;
const QString ReadingText = QStringLiteral("Reading...");

QString withoutTrailing(QString text)
{
    if (text.endsWith(QLatin1Char('\\')))
        text.chop(1);
    return text;
}

bool isFloppy(const QString& text)
{
    return text.contains(QLatin1String("A:")) || text.contains(QLatin1String("B:"));
}

quint32 paramOf(const QTreeWidgetItem* item)
{
    return item ? item->data(0, ParamRole).toUInt() : 0;
}

} // namespace

BrivoFolderTreeView::BrivoFolderTreeView(QWidget* parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::BrivoFolderTreeView>())
{
    m_ui->setupUi(this);
    TV1 = m_ui->TV1;
    BrivoShellNotify1 = new BrivoShellNotify(this);
    BrivoShellNotify1->setObjectName(QStringLiteral("BrivoShellNotify1"));
    BrivoShellNotify1->hide();
    Timer1.setObjectName(QStringLiteral("Timer1"));
    Timer1.setInterval(200);
    connect(&Timer1, &QTimer::timeout, this, &BrivoFolderTreeView::onTick);
    connect(TV1, &QTreeWidget::itemExpanded, this, &BrivoFolderTreeView::onItemExpanded);
    connect(TV1, &QTreeWidget::itemCollapsed, this, &BrivoFolderTreeView::onItemCollapsed);
    connect(TV1, &QTreeWidget::itemSelectionChanged, this, &BrivoFolderTreeView::onSelectionChanged);
    connect(TV1, &QTreeWidget::itemClicked, this, [this] { m_bSelChange = true; });
    connect(TV1, &QWidget::customContextMenuRequested, this, &BrivoFolderTreeView::onContextMenu);
    connect(BrivoShellNotify1, &BrivoShellNotify::ShellEvent, this,
            [this](const QString& e, const ItemIdList& p1, const QString&, const QString& s1, const QString&,
                   const ItemIdList& p2, const QString&, const QString&, const QString&) { onShellEvent(e, p1, s1, p2); });
    TV1->viewport()->installEventFilter(this);
    TV1->installEventFilter(this);
}

BrivoFolderTreeView::~BrivoFolderTreeView()
{
    Terminate();
}

void BrivoFolderTreeView::Activate()
{
    if (m_active)
        return;
    m_active = true;
    m_historyHier = ShellNamespace::hierarchyText(ShellNamespace::specialFolder(CSIDL_HISTORY));
    m_bSelChange = true;
    TV1->setSelectionMode(QAbstractItemView::SingleSelection);
    m_watching = TV1->isVisible();
    SetRootFolder(ItemIdList::desktop());
    BrivoShellNotify1->Activate();
}

void BrivoFolderTreeView::Terminate()
{
    if (!m_active)
        return;
    m_active = false;
    Timer1.stop();
    BrivoShellNotify1->Terminate();
    clearNodes();
    m_items.clear();
    m_pendingHier.clear();
    m_watching = false;
}

QTreeWidget* BrivoFolderTreeView::GetTv() const
{
    return TV1;
}

const cPidl* BrivoFolderTreeView::recordOf(const QTreeWidgetItem* item) const
{
    if (!item)
        return nullptr;
    const auto found = m_items.constFind(QString::number(paramOf(item)));
    return found == m_items.constEnd() ? nullptr : &*found;
}

quint32 BrivoFolderTreeView::attributesOf(const QTreeWidgetItem* item) const
{
    const cPidl* record = recordOf(item);
    if (!record)
        return 0;
    if (record->look)
        return record->look->attr;
    // Whether it holds subfolders is the look's business; a walk only asks whether it is a folder.
    return cBranchReader::MayHang(record->pidlFq) ? cBranchReader::Assumed().attr
                                                  : ShellNamespace::attributes(record->pidlFq, SFGAO_FOLDER | SFGAO_SHARE);
}

QTreeWidgetItem* BrivoFolderTreeView::addNode(QTreeWidgetItem* parent, const cBranchReader::Child& child, int at)
{
    auto* item = new QTreeWidgetItem;
    const quint32 param = m_nextParam++;
    item->setData(0, ParamRole, param);
    item->setText(0, child.name);
    m_items.insert(QString::number(param), {child.pidlFq, child.rel, {}});
    m_nodes.insert(param, item);
    if (parent)
        parent->insertChild(at < 0 ? parent->childCount() : at, item);
    else
        TV1->addTopLevelItem(item);
    return item;
}

// Telling whether a folder has subfolders opens it (and reads all of a folder that has none): a
// hidden tree (a panel's, by default) is drawn when it shows, and a node is drawn as it was, or as
// a folder, until its look comes from off the window's thread.
void BrivoFolderTreeView::showNodes(const QList<QTreeWidgetItem*>& items)
{
    if (!TV1->isVisible()) {
        m_nodesUndrawn = m_nodesUndrawn || !items.isEmpty();
        return;
    }
    for (QTreeWidgetItem* item : items) {
        if (const cPidl* record = recordOf(item))
            drawNode(item, record->look.value_or(cBranchReader::Assumed()));
    }
    askLooks(items);
}

void BrivoFolderTreeView::showNode(QTreeWidgetItem* item)
{
    showNodes({item});
}

void BrivoFolderTreeView::drawNode(QTreeWidgetItem* item, const cBranchReader::Look& look)
{
    QIcon icon;
    icon.addPixmap(SystemImageList::pixmap(look.icon, true), QIcon::Normal);
    icon.addPixmap(SystemImageList::pixmap(look.openIcon, true), QIcon::Selected);
    item->setIcon(0, icon);
    QFont font = item->font(0);
    font.setItalic(look.attr & SFGAO_SHARE);
    item->setFont(0, font);
    item->setChildIndicatorPolicy((look.attr & SFGAO_HASSUBFOLDER) ? QTreeWidgetItem::ShowIndicator
                                                                   : QTreeWidgetItem::DontShowIndicatorWhenChildless);
}

void BrivoFolderTreeView::askLooks(const QList<QTreeWidgetItem*>& items)
{
    QList<LookWanted> wanted[2];   // elsewhere, on a share that may hang
    for (QTreeWidgetItem* item : items) {
        const quint32 param = paramOf(item);
        const cPidl* record = recordOf(item);
        if (record && !m_looking.contains(param)) {
            m_looking.insert(param);
            wanted[cBranchReader::MayHang(record->pidlFq)].append({param, record->pidlFq, item->text(0)});
        }
    }
    for (int hanging : {0, 1}) {
        const int size = hanging ? HangingLooksPerRead : LooksPerRead;
        for (qsizetype first = 0; first < wanted[hanging].size(); first += size)
            askLooks(wanted[hanging].mid(first, size));
    }
}

void BrivoFolderTreeView::askLooks(const QList<LookWanted>& batch)
{
    using Looks = QList<QPair<quint32, cBranchReader::Look>>;
    platform::RunOffThread<Looks>(this, [batch] {
        Looks looks;
        for (const LookWanted& one : batch)
            looks.append({one.param, cBranchReader::LookOf(one.pidl, one.name)});
        return looks;
    }, [this](Looks looks) {
        for (const auto& [param, look] : std::as_const(looks))
            onLook(param, look);
    });
}

void BrivoFolderTreeView::onLook(quint32 param, const cBranchReader::Look& look)
{
    m_looking.remove(param);
    QTreeWidgetItem* item = m_nodes.value(param);
    const QString key = QString::number(param);
    if (!item || !m_items.contains(key))
        return;
    m_items[key].look = look;
    drawNode(item, look);
}

void BrivoFolderTreeView::showAllNodes()
{
    m_nodesUndrawn = false;
    QList<QTreeWidgetItem*> all;
    for (QTreeWidgetItemIterator it(TV1); *it; ++it)
        all.append(*it);
    showNodes(all);
}

void BrivoFolderTreeView::loadBranch(QTreeWidgetItem* item)
{
    const cPidl* record = recordOf(item);
    if (!record || item->childCount() > 0 || !m_bSelChange)
        return;
    const ItemIdList folder = record->pidlFq;
    if (!cBranchReader::MayHang(folder)) {
        addChildren(item, cBranchReader::Read(folder));
        return;
    }
    // A share that may hang is read off the window's thread; the branch shows it is being read and
    // can be closed meanwhile.
    const quint32 param = paramOf(item);
    m_reading.insert(param);
    auto* reading = new QTreeWidgetItem(item, {ReadingText});
    reading->setFlags(Qt::NoItemFlags);
    platform::RunOffThread<QList<cBranchReader::Child>>(
        this, [folder] { return cBranchReader::Read(folder); },
        [this, param](QList<cBranchReader::Child> children) { onBranchRead(param, children); });
}

void BrivoFolderTreeView::addChildren(QTreeWidgetItem* item, const QList<cBranchReader::Child>& children)
{
    QList<QTreeWidgetItem*> added;
    for (const cBranchReader::Child& child : children)
        added.append(addNode(item, child));
    showNodes(added);
    if (children.isEmpty())
        item->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
}

void BrivoFolderTreeView::onBranchRead(quint32 param, const QList<cBranchReader::Child>& children)
{
    QTreeWidgetItem* item = m_nodes.value(param);
    if (!m_reading.remove(param) || !item)
        return;   // closed or gone meanwhile
    qDeleteAll(item->takeChildren());   // "Reading..."
    addChildren(item, children);
    if (!m_pendingHier.isEmpty())
        selectByHier(m_pendingHier);
}

// Esc in the tree, or closing a branch that is being read: the read's answer is not waited for.
void BrivoFolderTreeView::stopReading(QTreeWidgetItem* item)
{
    const quint32 param = paramOf(item);
    if (!m_reading.remove(param))
        return;
    qDeleteAll(item->takeChildren());
    if (item->isExpanded())
        item->setExpanded(false);
    item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
}

bool BrivoFolderTreeView::IsReading() const
{
    return !m_reading.isEmpty();
}

void BrivoFolderTreeView::StopReading()
{
    m_pendingHier.clear();
    const QList<quint32> reading(m_reading.cbegin(), m_reading.cend());
    for (quint32 param : reading)
        if (QTreeWidgetItem* item = m_nodes.value(param))
            stopReading(item);
}

void BrivoFolderTreeView::forgetItem(QTreeWidgetItem* item)
{
    for (int i = 0; i < item->childCount(); ++i)
        forgetItem(item->child(i));
    if (item->isExpanded())
        setWatched(item, false);
    const quint32 param = paramOf(item);
    m_items.remove(QString::number(param));
    m_nodes.remove(param);
    m_reading.remove(param);
    if (item == m_selNode)
        m_selNode = nullptr;
    if (item == m_pressed)
        m_pressed = nullptr;
}

// A node taken out of the tree no longer knows it was open: each is forgotten (its folder's watch
// ended) while it is still in place.
void BrivoFolderTreeView::removeChildren(QTreeWidgetItem* item)
{
    for (int i = 0; i < item->childCount(); ++i)
        forgetItem(item->child(i));
    qDeleteAll(item->takeChildren());
}

void BrivoFolderTreeView::clearNodes()
{
    for (int i = 0; i < TV1->topLevelItemCount(); ++i)
        forgetItem(TV1->topLevelItem(i));
    TV1->clear();
}

void BrivoFolderTreeView::onItemExpanded(QTreeWidgetItem* item)
{
    loadBranch(item);
    setWatched(item, true);
}

void BrivoFolderTreeView::onItemCollapsed(QTreeWidgetItem* item)
{
    setWatched(item, false);
    stopReading(item);
}

// A tree that has never shown (a panel's, by default) watches nothing: the kernel may take tens of
// milliseconds to watch a folder with many entries, such as /tmp on a busy machine.
void BrivoFolderTreeView::setWatched(QTreeWidgetItem* item, bool watched)
{
    const cPidl* record = recordOf(item);
    if (!record || !m_watching)
        return;
    const QByteArray path = ShellNamespace::pathBytes(record->pidlFq);
    if (watched)
        ShellChangeHub::instance().watchFolder(path);
    else
        ShellChangeHub::instance().unwatchFolder(path);
}

// The open folders are watched from now on and read afresh: they may have changed unseen.
void BrivoFolderTreeView::startWatching()
{
    m_watching = true;
    for (QTreeWidgetItemIterator it(TV1); *it; ++it) {
        const cPidl* record = recordOf(*it);
        if (!record || !(*it)->isExpanded())
            continue;
        setWatched(*it, true);
        if (!(*it)->parent())
            ShellNotify(record->pidlFq);
    }
}

void BrivoFolderTreeView::SetRootFolder(const QString& path)
{
    const ItemIdList pidl = ShellNamespace::parse(mmFile::StripTrailingSeparator(path));
    if (!pidl.isNull())
        SetRootFolder(pidl);
}

void BrivoFolderTreeView::SetRootFolder(const ItemIdList& pidl)
{
    if (pidl.isNull())
        return;
    clearNodes();
    QTreeWidgetItem* root = addNode(nullptr, {pidl, pidl.isDesktop() ? pidl : pidl.single(-1),
                                              ShellNamespace::displayName(pidl, SHGDN_INFOLDER)});
    showNode(root);
    TV1->setCurrentItem(root);
    root->setExpanded(true);
    if (RootFolder_Pidl != pidl) {
        RootFolder_Pidl = pidl;
        RootFolder_Name = root->text(0);
        const QString p = ShellNamespace::path(pidl);
        RootFolder_Path = p.isEmpty() ? QString() : mmFile::AddTrailingSeparator(p);
        RootFolder_Attr = cBranchReader::Attributes(pidl);
        RootFolder_Hier = ShellNamespace::hierarchyText(pidl);
    }
}

ItemIdList BrivoFolderTreeView::SetSelFolder(const QString& path)
{
    return SetSelFolderByHier(ShellNamespace::hierarchyTextOfPath(path));
}

ItemIdList BrivoFolderTreeView::SetSelFolder(const ItemIdList& pidl)
{
    if (pidl.isNull())
        return {};
    return SetSelFolderByHier(ShellNamespace::hierarchyText(pidl));
}

ItemIdList BrivoFolderTreeView::SetSelFolderByHier(const QString& sHier)
{
    return selectByHier(sHier);
}

// With load, a name the loaded branch lacks is looked for in the folder as it is now: a folder
// made since the branch was read (in a shell, by another program) is found, not its parent.
// *waiting is set when the branch is being read off the window's thread: the child may be in it.
QTreeWidgetItem* BrivoFolderTreeView::findChildNamed(QTreeWidgetItem* node, const QString& name, bool load, bool* waiting)
{
    for (int attempt = 0; attempt < 2; ++attempt) {
        for (int i = 0; i < node->childCount(); ++i)
            if (recordOf(node->child(i)) && ShellNamespace::hierarchyName(node->child(i)->text(0)) == name)
                return node->child(i);
        if (!load || attempt > 0 || !m_bSelChange)
            break;
        if (node->childCount() > 0)
            syncChildren(node);
        else
            node->setExpanded(true);   // loads the branch
    }
    if (waiting)
        *waiting = m_reading.contains(paramOf(node));
    return nullptr;
}

QTreeWidgetItem* BrivoFolderTreeView::deepestNode(const QString& hier, bool load, bool* firstMatched, bool* waiting)
{
    QTreeWidgetItem* root = TV1->topLevelItem(0);
    *firstMatched = false;
    if (!root)
        return nullptr;
    const QString target = withoutTrailing(hier);
    const QString rootHier = withoutTrailing(ShellNamespace::hierarchyText(recordOf(root)->pidlFq));
    if (target == rootHier) {
        *firstMatched = true;
        return root;
    }
    QString rest = target;
    rest.replace(rootHier + QLatin1Char('\\'), QString());
    const QStringList names = withoutTrailing(rest).split(QLatin1Char('\\'));
    QTreeWidgetItem* node = root;
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (load && node->childCount() == 0 && i + 1 < names.size())
            node->setExpanded(true);
        QTreeWidgetItem* next = findChildNamed(node, names[i], load, waiting);
        if (!next || !(attributesOf(next) & SFGAO_FOLDER))
            break;
        node = next;
        *firstMatched = true;
    }
    return node;
}

ItemIdList BrivoFolderTreeView::selectByHier(const QString& hier)
{
    bool matched = false;
    bool waiting = false;
    QTreeWidgetItem* node = deepestNode(hier, true, &matched, &waiting);
    // A branch on the way is on a share that may hang: the walk goes on when it has been read, and
    // nothing is selected before.
    m_pendingHier = waiting ? hier : QString();
    if (!node || !matched || waiting)
        return {};
    if (node == TV1->topLevelItem(0))
        node->setExpanded(true);
    TV1->setCurrentItem(node);
    m_selNode = node;
    SelFolderChanged();
    return recordOf(node) ? recordOf(node)->pidlFq : ItemIdList();
}

void BrivoFolderTreeView::SelFolderChanged()
{
    QTreeWidgetItem* node = TV1->currentItem();
    const cPidl* record = recordOf(node);
    if (record && record->pidlFq != SelFolder_Pidl) {
        SelFolder_Pidl = record->pidlFq;
        SelFolder_Name = node->text(0);
        const QString path = ShellNamespace::path(record->pidlFq);
        SelFolder_Path = path.isEmpty() ? QString() : mmFile::AddTrailingSeparator(path);
        SelFolder_Attr = cBranchReader::Attributes(record->pidlFq);
        SelFolder_Hier = ShellNamespace::hierarchyText(record->pidlFq);
        m_selNode = node;
    }
    // A refresh never makes the host navigate. Held back only while a pass runs: a refresh that
    // is merely pending must not swallow the user's own choice of folder.
    if (!m_refreshBusy)
        emit SelectionChanged();
}

bool BrivoFolderTreeView::GoToParent()
{
    m_bSelChange = true;
    QTreeWidgetItem* node = TV1->currentItem();
    if (!node || !node->parent())
        return false;
    TV1->setCurrentItem(node->parent());
    return true;
}

bool BrivoFolderTreeView::GoToChild(const QString& sName)
{
    m_bSelChange = true;
    QTreeWidgetItem* node = TV1->currentItem();
    if (!node)
        return false;
    bool waiting = false;
    QTreeWidgetItem* child = findChildNamed(node, sName, true, &waiting);
    if (waiting) {
        m_pendingHier = SelFolder_Hier + ShellNamespace::hierarchyName(sName) + QLatin1Char('\\');
        return true;
    }
    if (!child) {
        refresh(SelFolder_Hier);
        selectByHier(SelFolder_Hier);
        node = TV1->currentItem();
        child = node ? findChildNamed(node, sName, true) : nullptr;
    }
    if (!child)
        return false;
    TV1->setCurrentItem(child);
    return true;
}

bool BrivoFolderTreeView::IsRoot() const
{
    return SelFolder_Pidl == RootFolder_Pidl;
}

ItemIdList BrivoFolderTreeView::ParentPidl() const
{
    const QTreeWidgetItem* node = TV1->currentItem();
    const cPidl* record = node ? recordOf(node->parent()) : nullptr;
    return record ? record->pidlFq : ItemIdList();
}

int BrivoFolderTreeView::selectedIcon() const
{
    const cPidl* record = recordOf(m_selNode);
    if (record && record->pidlFq == SelFolder_Pidl && record->look)
        return record->look->icon;
    return cBranchReader::MayHang(SelFolder_Pidl) ? cBranchReader::Assumed().icon : FileTypes::iconIndex(SelFolder_Pidl);
}

QPixmap BrivoFolderTreeView::SelLargeIcon() const
{
    return SelFolder_Pidl.isNull() ? QPixmap() : SystemImageList::pixmap(selectedIcon(), false);
}

QPixmap BrivoFolderTreeView::SelSmallIcon() const
{
    return SelFolder_Pidl.isNull() ? QPixmap() : SystemImageList::pixmap(selectedIcon(), true);
}

int BrivoFolderTreeView::ShellNotify(const QString& pszPath)
{
    const QString hier = ShellNamespace::hierarchyTextOfPath(pszPath);
    if (!hier.isEmpty()) {
        m_queue.add(hier);
        Timer1.start();
    }
    return 0;
}

int BrivoFolderTreeView::ShellNotify(const ItemIdList& pidl)
{
    const QString hier = ShellNamespace::hierarchyText(pidl);
    if (hier.isEmpty() || (!m_historyHier.isEmpty() && hier.contains(m_historyHier)))
        return 0;
    m_queue.add(hier);
    Timer1.start();
    return 0;
}

void BrivoFolderTreeView::onTick()
{
    if (m_refreshBusy)
        return;
    if (!m_queue.isEmpty()) {
        m_refreshBusy = true;
        while (!m_queue.isEmpty())
            refresh(m_queue.takeFirst());
        if (TV1->currentItem() != m_selNode || !m_selNode)
            selectByHier(SelFolder_Hier);
        m_refreshBusy = false;
    }
    if (m_queue.isEmpty())
        Timer1.stop();
}

// Brings a loaded branch up to date: nodes of items that are gone leave, new items get nodes in
// the shell's order. A refresh covers the whole open branch below (the queue drops the entries
// under it): open nodes that stay are brought up to date the same way, closed ones lose their
// children and load them afresh when opened. A branch on a share that may hang is read off the
// window's thread and brought up to date when the read comes.
void BrivoFolderTreeView::syncChildren(QTreeWidgetItem* node)
{
    const cPidl* record = recordOf(node);
    if (!record)
        return;
    const ItemIdList folder = record->pidlFq;
    if (!cBranchReader::MayHang(folder)) {
        applyChildren(node, cBranchReader::Read(folder));
        return;
    }
    const quint32 param = paramOf(node);
    platform::RunOffThread<QList<cBranchReader::Child>>(
        this, [folder] { return cBranchReader::Read(folder); },
        [this, param](QList<cBranchReader::Child> now) {
            QTreeWidgetItem* item = m_nodes.value(param);
            if (!item || m_reading.contains(param) || m_refreshBusy)
                return;
            m_refreshBusy = true;
            applyChildren(item, now);
            if (TV1->currentItem() != m_selNode || !m_selNode)
                selectByHier(SelFolder_Hier);
            m_refreshBusy = false;
        });
}

void BrivoFolderTreeView::applyChildren(QTreeWidgetItem* node, const QList<cBranchReader::Child>& now)
{
    // A folder may hold thousands of subfolders: each node is looked up once, not searched for.
    QSet<QByteArray> present;
    present.reserve(now.size());
    for (const cBranchReader::Child& item : now)
        present.insert(item.rel.bytes());
    QHash<QByteArray, QTreeWidgetItem*> kept;
    for (int i = node->childCount() - 1; i >= 0; --i) {
        QTreeWidgetItem* child = node->child(i);
        const cPidl* childRecord = recordOf(child);
        if (childRecord && present.contains(childRecord->PidlRel.bytes())) {
            kept.insert(childRecord->PidlRel.bytes(), child);
            continue;
        }
        forgetItem(child);
        delete node->takeChild(i);
    }
    QList<QTreeWidgetItem*> shown;
    for (int i = 0; i < now.size(); ++i) {
        QTreeWidgetItem* child = kept.value(now[i].rel.bytes());
        if (child && child->isExpanded())
            syncChildren(child);
        else if (child)
            removeChildren(child);
        shown.append(child ? child : addNode(node, now[i], i));
    }
    showNodes(shown);
}

void BrivoFolderTreeView::refresh(const QString& hier)
{
    bool matched = false;
    QTreeWidgetItem* node = deepestNode(hier, false, &matched, nullptr);
    if (!node)
        return;
    if (node->childCount() > 0 || node->isExpanded())
        syncChildren(node);
    showNode(node);
    if (node->isExpanded() && node->childCount() == 0)
        node->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
    TV1->viewport()->update();
}

void BrivoFolderTreeView::onShellEvent(const QString& sEvent, const ItemIdList& nPidl1, const QString& sPath1,
                                       const ItemIdList& nPidl2)
{
    static const QStringList kinds = {QStringLiteral("NETSHARE"), QStringLiteral("DIR"), QStringLiteral("FOLDER"),
                                      QStringLiteral("DRIVE")};
    const bool drive = sEvent.contains(QLatin1String("DRIVE"));
    const bool relevant = std::any_of(kinds.begin(), kinds.end(), [&](const QString& k) { return sEvent.contains(k); });
    if (!sPath1.toUpper().contains(QLatin1String("RECYCLED")) && !nPidl1.isNull() && relevant) {
        ShellNotify(nPidl1);
        if (!nPidl2.isNull())
            ShellNotify(nPidl2);
        // A volume that comes or goes changes the list of its parent (Computer, Network).
        if (drive)
            ShellNotify(nPidl1.parent());
    }
    if (drive)
        emit UpdatePopmenu();
}

void BrivoFolderTreeView::onSelectionChanged()
{
    if (m_refreshBusy)
        return;   // nodes come and go during a refresh; the selection is restored afterwards
    if (recordOf(TV1->currentItem()) && m_bSelChange)
        SelFolderChanged();
}

void BrivoFolderTreeView::onMousePress(const QPoint& at)
{
    m_pressed = TV1->itemAt(at);
    m_pressedEmpty = m_pressed == nullptr;
    m_pendingHier.clear();   // the user's own choice wins over a walk still waiting
    if (!m_pressed) {
        m_bSelChange = true;
        return;
    }
    if (TV1->currentItem() && isFloppy(TV1->currentItem()->text(0)))
        showNode(m_pressed);
    const cPidl* record = recordOf(m_pressed);
    if (record && cBranchReader::MayHang(record->pidlFq)) {
        m_bSelChange = true;   // its branch is read off the window's thread and tells
    } else if (record && (ShellNamespace::attributes(record->pidlFq, SFGAO_FOLDER) & SFGAO_FOLDER)) {
        m_bSelChange = ShellNamespace::canEnumerate(record->pidlFq);
    } else {
        if (record)
            ShellNotify(record->pidlFq);
        m_bSelChange = false;
    }
}

bool BrivoFolderTreeView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == TV1 && event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape
        && (IsReading() || !m_pendingHier.isEmpty())) {
        StopReading();
        return true;
    }
    if (watched == TV1->viewport()) {
        if (event->type() == QEvent::Show) {
            if (m_nodesUndrawn)
                showAllNodes();
            if (m_active && !m_watching)
                startWatching();
        } else if (event->type() == QEvent::MouseButtonPress) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton)
                onMousePress(mouse->position().toPoint());
        } else if (event->type() == QEvent::MouseButtonDblClick) {
            if (m_pressedEmpty) {
                GoToParent();
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void BrivoFolderTreeView::onContextMenu(const QPoint& at)
{
    QTreeWidgetItem* item = TV1->itemAt(at);
    const cPidl* record = recordOf(item);
    if (!record || record->pidlFq.isDesktop())
        return;
    mmShellMenu::ShellContextMenu(TV1, record->pidlFq.parent(), {record->PidlRel}, TV1->viewport()->mapToGlobal(at));
}

void BrivoFolderTreeView::SetFont(const QString& sFontName, quint32)
{
    mmWindow::SetFontName(this, sFontName);
}
