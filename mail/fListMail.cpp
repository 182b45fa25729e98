/*
 * Lists the fetched mail in a sortable tree view and shows the body of the clicked message below
 * it. The view reads a QSortFilterProxyModel over cMailListModel, so view rows are always mapped
 * to source rows before MessageAt is asked for a message. The dialog changes the shared cMailList
 * directly: it marks messages read, spam or ordinary, and sets Delete marks before handing the
 * list to the check window for deletion on the server. Refresh must run in its fixed order: spam
 * rule, then list, then caption. The chosen sort column and order survive every refill.
 */
#include "mail/fListMail.h"

#include "ui_fListMail.h"

#include "common/ui/mmWindow.h"
#include "mail/cMailListModel.h"
#include "mail/engine/cMailSettings.h"
#include "mail/engine/cPop3Session.h"
#include "mail/engine/mSpamRule.h"
#include "mail/fCheckMail.h"
#include "mail/fConfig.h"
#include "mail/mBrivoMailMain.h"
#include "platform/prompt/SystemMessageBox.h"

#include <QFileInfo>
#include <QHeaderView>
#include <QMenu>
#include <QProcess>
#include <QSortFilterProxyModel>

fListMail::fListMail(cMailList& mailList, cMailSettings& settings, fCheckMail& checkWindow, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::fListMail>()), m_mailList(mailList), m_settings(settings),
      m_checkWindow(checkWindow)
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    m_model = new cMailListModel(this);
    m_sorted = new QSortFilterProxyModel(this);
    m_sorted->setSourceModel(m_model);
    m_sorted->setSortRole(cMailListModel::SortRole);
    m_sorted->setSortCaseSensitivity(Qt::CaseInsensitive);
    ui->LV1->setModel(m_sorted);
    ui->LV1->header()->setSectionsClickable(true);
    ui->LV1->header()->setSortIndicatorShown(true);
    // Starting widths of the four list columns, in pixels.
    const int widths[] = {150, 200, 110, 100};
    for (int c = 0; c < 4; ++c)
        ui->LV1->setColumnWidth(c, widths[c]);

    mnuMail = new QMenu(this);
    mnuMail->setObjectName(QStringLiteral("mnuMail"));
    mnuMail->addActions({ui->mnuMailSub_0, ui->mnuMailSub_1});
    mnuMail->addSeparator()->setObjectName(QStringLiteral("mnuMailSub_2"));
    mnuMail->addActions({ui->mnuMailSub_3, ui->mnuMailSub_4});
    mnuMail->addSeparator()->setObjectName(QStringLiteral("mnuMailSub_5"));
    mnuMail->addActions({ui->mnuMailSub_6, ui->mnuMailSub_7});
    // Adding the menu's actions to the dialog as well lets their shortcuts work while the menu is
    // closed.
    addActions(mnuMail->actions());

    // The spam and read marks change the cMessage objects shared with the mail list. markSelected
    // takes a plain function pointer, which these captureless lambdas convert to.
    connect(ui->mnuMailSub_0, &QAction::triggered, this, [this] { markSelected([](cMessage& m) { m.Spam = true; }); });
    connect(ui->mnuMailSub_1, &QAction::triggered, this, [this] { markSelected([](cMessage& m) { m.Spam = false; }); });
    connect(ui->mnuMailSub_3, &QAction::triggered, this, [this] { markSelected([](cMessage& m) { m.Read = true; }); });
    connect(ui->mnuMailSub_4, &QAction::triggered, this, [this] { markSelected([](cMessage& m) { m.Read = false; }); });
    connect(ui->mnuMailSub_6, &QAction::triggered, ui->LV1, &QTreeView::selectAll);
    // Toggles every cell from the first row to the last, so the selection is inverted.
    connect(ui->mnuMailSub_7, &QAction::triggered, this, [this] {
        const QModelIndex first = m_sorted->index(0, 0);
        const QModelIndex last = m_sorted->index(m_sorted->rowCount() - 1, cMailListModel::ColumnCount - 1);
        ui->LV1->selectionModel()->select(QItemSelection(first, last), QItemSelectionModel::Toggle);
    });
    connect(ui->LV1, &QTreeView::clicked, this, &fListMail::openMessage);
    connect(ui->LV1, &QTreeView::customContextMenuRequested, this, &fListMail::showMenu);
    connect(ui->LV1->header(), &QHeaderView::sectionClicked, this, &fListMail::onHeaderClicked);
    connect(ui->cmdMail_0, &QPushButton::clicked, this, &fListMail::onConfigSpam);
    connect(ui->cmdMail_1, &QPushButton::clicked, this, &fListMail::onDeleteSpam);
    connect(ui->cmdMail_2, &QPushButton::clicked, this, &fListMail::onOpenClient);
    connect(ui->cmdMail_3, &QPushButton::clicked, this, &QDialog::accept);

    // The client button is enabled only when the configured client path names an existing file.
    // onOpenClient checks the same thing again at launch.
    ui->cmdMail_2->setEnabled(QFileInfo(m_settings.DefaultMailClient()).isFile());
    ui->cmdMail_3->setFocus();
    mBrivoMailMain::ApplyFont(this, m_settings.FontName);
    Refresh();
    mmWindow::CenterOnScreen(this);
}

fListMail::~fListMail() = default;

void fListMail::Refresh()
{
    applySpamRule();
    fillList();
    updateCaption();
}

// Linear search over the sorted rows. It returns the view row rather than the model row, or -1
// when no message has that key.
int fListMail::RowOf(const QString& key) const
{
    for (int row = 0; row < m_sorted->rowCount(); ++row) {
        if (m_sorted->index(row, 0).data(cMailListModel::KeyRole).toString() == key)
            return row;
    }
    return -1;
}

QString fListMail::PictureOf(int row) const
{
    // Maps the view row to the model row. An empty string is returned when no message sits there.
    const cMailList::Message m = m_model->MessageAt(m_sorted->mapToSource(m_sorted->index(row, 0)).row());
    return m ? cMailListModel::PictureKey(*m) : QString();
}

// Recomputes Spam for every message from the sender and subject keywords. This overwrites any
// manual Set Spam or Set Ordinary each time Refresh runs.
void fListMail::applySpamRule()
{
    for (const cMailList::Message& m : m_mailList.Items())
        m->Spam = mSpamRule::IsSpam(*m, m_settings.SpamSender, m_settings.SpamSubject);
}

void fListMail::fillList()
{
    // Refilling the model drops the proxy's order, so the remembered column and direction are
    // applied again, along with the header indicator.
    m_model->Fill(m_mailList);
    m_sorted->sort(m_sortColumn, m_sortOrder);
    ui->LV1->header()->setSortIndicator(m_sortColumn, m_sortOrder);
    ui->txtBody->clear();
    // After a refill the old current message may no longer be listed, so the body and m_current
    // are reset before the first row is opened. Opening that row marks it read.
    m_current.reset();
    if (m_sorted->rowCount() > 0) {
        const QModelIndex first = m_sorted->index(0, 0);
        ui->LV1->setCurrentIndex(first);
        openMessage(first);
    }
}

void fListMail::updateCaption()
{
    const int spam = m_mailList.SpamCount();
    // The whole title is upper-cased, including the counts' labels.
    setWindowTitle(QStringLiteral("%1 mails (%2 new mails, %3 SPAM mails)")
                       .arg(m_mailList.Count())
                       .arg(m_mailList.UnreadCount())
                       .arg(spam)
                       .toUpper());
    // Delete SPAM stays disabled while no message is marked spam.
    ui->cmdMail_1->setEnabled(spam > 0);
}

void fListMail::openMessage(const QModelIndex& index)
{
    const cMailList::Message m = m_model->MessageAt(m_sorted->mapToSource(index).row());
    if (!m)
        return;
    m_current = m;
    QString body = m->MessageBody;
    if (m->Truncated)
        body += QStringLiteral("\r\n[Only the first %1 KB of this message were kept.]").arg(cPop3Session::KeptPerMessage / 1024);
    ui->txtBody->setPlainText(body);
    // Showing a message counts as reading it. The row is repainted and the caption's unread count
    // is updated.
    m->Read = true;
    m_model->MarksChanged(m_sorted->mapToSource(index).row());
    updateCaption();
}

void fListMail::showMenu(const QPoint& at)
{
    const QModelIndex index = ui->LV1->indexAt(at);
    if (!index.isValid())
        return;
    m_current = m_model->MessageAt(m_sorted->mapToSource(index).row());
    // A right-click on an unselected row makes that row the only selection, so the menu acts on
    // it. A right-click inside an existing selection keeps the whole selection.
    if (!ui->LV1->selectionModel()->isSelected(index)) {
        ui->LV1->clearSelection();
        ui->LV1->selectionModel()->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    mnuMail->popup(ui->LV1->viewport()->mapToGlobal(at));
}

void fListMail::markSelected(void (*mark)(cMessage&))
{
    // selectedRows gives one column-0 index per fully selected row, in view order, and each is
    // mapped to its model row.
    for (const QModelIndex& index : ui->LV1->selectionModel()->selectedRows()) {
        const int row = m_sorted->mapToSource(index).row();
        if (const cMailList::Message m = m_model->MessageAt(row)) {
            mark(*m);
            m_model->MarksChanged(row);
        }
    }
    updateCaption();
}

void fListMail::onConfigSpam()
{
    fConfig config(m_settings, fConfig::SpamTab, this);
    mBrivoMailMain::ShowModal(config);
    // The spam keywords may have changed only when the dialog was not cancelled, so only then are
    // the marks recomputed and the list refilled.
    if (!config.Canceled())
        Refresh();
}

void fListMail::onDeleteSpam()
{
    // Deleted on the server is gone for good: asked once, with the count.
    const int spam = m_mailList.SpamCount();
    // The message is singular for one message. For example, 3 spam messages give "Delete 3
    // messages marked SPAM from the server?".
    const QString question = spam == 1 ? QStringLiteral("Delete 1 message marked SPAM from the server?")
                                       : QStringLiteral("Delete %1 messages marked SPAM from the server?").arg(spam);
    if (platform::SystemMessageBox(question + QStringLiteral("\r\nThis cannot be undone."), QStringLiteral("Delete SPAM"),
                                   platform::MB_YESNO | platform::MB_ICONQUESTION)
        != platform::IDYES)
        return;
    // A mark left by a deletion that failed must not outlive the user's "Set Ordinary".
    for (const cMailList::Message& m : m_mailList.Items())
        m->Delete = m->Spam;
    // The model is emptied before the check window runs on the list and is refilled by Refresh
    // after it closes.
    m_model->Clear();
    m_checkWindow.Initialize();
    mBrivoMailMain::ShowModal(m_checkWindow);
    Refresh();
}

void fListMail::onOpenClient()
{
    const QString program = m_settings.DefaultMailClient();
    if (QFileInfo(program).isFile())
        QProcess::startDetached(program, {});
}

void fListMail::onHeaderClicked(int column)
{
    // Every header click flips the direction, even when it moves to another column. A descending
    // sort on column 0 followed by a click on column 2 gives an ascending sort on column 2.
    m_sortOrder = m_sortOrder == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    m_sortColumn = column;
    // Updates are paused so the view repaints once, after both the sort and the indicator change.
    ui->LV1->setUpdatesEnabled(false);
    m_sorted->sort(column, m_sortOrder);
    ui->LV1->header()->setSortIndicator(column, m_sortOrder);
    ui->LV1->setUpdatesEnabled(true);
}

void fListMail::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    if (isMinimized())
        return;
    constexpr int margin = 2;
    int buttonWidth = 0;
    const QList<QPushButton*> buttons{ui->cmdMail_0, ui->cmdMail_1, ui->cmdMail_2, ui->cmdMail_3};
    for (QPushButton* b : buttons)
        buttonWidth = qMax(buttonWidth, b->sizeHint().width());
    const int buttonHeight = ui->cmdMail_3->sizeHint().height();
    // The body box is four button heights tall and sits on the bottom margin, with the buttons
    // stacked to its right. For example, at 600×400 with buttons 100 wide and 30 high: bodyTop is
    // 400−2−120=278, the list is 274 high, and the body is 600−6−100=494 wide.
    const int bodyTop = height() - margin - 4 * buttonHeight;
    const int listHeight = bodyTop - 2 * margin;
    const int bodyWidth = width() - 3 * margin - buttonWidth;
    // Geometry is left unchanged when the window is too small to fit the list or body at 10 pixels
    // or more.
    if (listHeight < 10 || bodyWidth < 10)
        return;
    for (int i = 0; i < buttons.size(); ++i)
        buttons[i]->setGeometry(width() - margin - buttonWidth, bodyTop + i * buttonHeight, buttonWidth, buttonHeight);
    ui->txtBody->setGeometry(margin, bodyTop, bodyWidth, 4 * buttonHeight);
    ui->LV1->setGeometry(margin, margin, width() - 2 * margin, listHeight);
}

void fListMail::done(int result)
{
    // Clearing every Delete mark when the window closes means no mark carries over into a later
    // check.
    for (const cMailList::Message& m : m_mailList.Items())
        m->Delete = false;
    m_model->Clear();
    QDialog::done(result);
}
