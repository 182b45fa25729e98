#pragma once

#include "app/compare/cDirCompare.h"

#include <QDialog>
#include <QTimer>

#include <array>
#include <memory>

class QPushButton;
class QTreeView;
class cCompareListModel;

namespace Ui {
class fCompDirs;
}

// "Compare Files in Two Folders": the files of two folders (and, when asked, of their subfolders)
// in three tabs — missing on one side, newer on one side, identical — with copying across,
// updating and deleting from each tab. The comparison itself is cDirCompare's; the window drives
// it a slice at a time from its event loop, shows the rows as they come, and stops it with Esc
// or "&Stop".
class fCompDirs : public QDialog {
    Q_OBJECT
public:
    explicit fCompDirs(QWidget* parent = nullptr);
    ~fCompDirs() override;

    // The left and right root folder; each gets its trailing separator.
    void FirstDir(const QString& folder);
    void SecondDir(const QString& folder);

    // "Co&mpare Directory...": the window over the main window, modal, comparing the two folders
    // as soon as it shows.
    static void Show(QWidget* mainWindow, const QString& leftFolder, const QString& rightFolder);

signals:
    // A comparison ended: its results are listed, or it was stopped.
    void ComparisonEnded();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int result) override;

private:
    void setUpList(int n);
    QTreeView* LVS(int n) const { return m_lists[n]; }
    cCompareListModel& Items(int n) const { return *m_items[n]; }
    QPushButton* cmdAction(int k) const;
    QString Root(int k) const;
    // The root of side k that the lists were made from: the actions act there, whatever the
    // folder texts say since.
    QString ListedRoot(int k) const;
    void SetStatus(const QString& text);
    QList<int> SelectedRows(int n) const;
    QList<int> RowsThatHold(int n) const;

    void cmdCompare_Click();
    void Compare();
    void txtPath_Change();
    void cmdFolder_Click(int k);
    void cmdAction_Click(int k);
    void SSTab1_Click();
    void LVS_SelectionChanged(int n);
    void LVS_ColumnClick(int n, int column);
    void InvertSelection(int n);
    void CopyAction(int side, int n);
    void DeleteAction(int side);
    void ClearLists();
    void OnFolderFailed(int side, const QString& folder, int error);
    void OnFinished(bool stopped);
    void OnRefused(cDirCompare::Refusal refusal);
    QString Summary() const;

    std::unique_ptr<Ui::fCompDirs> ui;
    cDirCompare m_compare;
    std::array<QTreeView*, cDirCompare::ListCount> m_lists{};
    std::array<cCompareListModel*, cDirCompare::ListCount> m_items{};
    std::array<int, cDirCompare::ListCount> m_sortColumn{};
    std::array<Qt::SortOrder, cDirCompare::ListCount> m_sortOrder{};
    // Calls the comparison's next slice from the event loop while it runs: at once while it
    // merges, every 50 ms while it only waits for the trees to be read.
    QTimer m_slices;
    bool m_shown = false;
    cDirCompare::Request m_listed;   // the comparison the lists come from
};
