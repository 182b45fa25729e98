#pragma once

#include "common/Result.h"

#include <QDialog>

#include <functional>

#include <memory>

class ArcRunUi;
class ArcRunWindows;
class QCheckBox;
struct ArchiverSetup;
struct cArchiveSession;

namespace Ui {
class fArcPack;
}

// "Compress Files": packer, action, level, options, the archive path and the items to pack, from
// the session's archive, folder and file list. OK runs the ZIP engine or the LHA or CAB driver on a
// worker, with the progress window, while the dialog waits with its controls off; success makes
// the archive (and its items) the session's. The dialog closes when the run has ended.
class fArcPack : public QDialog {
    Q_OBJECT
public:
    fArcPack(const ArchiverSetup& setup, cArchiveSession& session, QWidget* parent = nullptr);
    ~fArcPack() override;

    // Locks the packer, the archive path and its browse button (adding to an open archive).
    void SetAddOnly(bool addOnly);
    bool AddOnly() const { return m_addOnly; }
    // True unless the user ended with OK.
    bool Canceled() const { return m_canceled; }
    // True while the packer runs.
    bool IsRunning() const;
    const cArchiveSession& Session() const { return m_session; }

    // The commands OK would run: "a -r -s -v -l6" for the ZIP engine, "a -r2 -a1 -x1 " for the
    // LHA driver, "-a -mz -k -r " for the CAB driver.
    QString ZipCommand() const;
    QString LhaCommand() const;
    QString CabCommand() const;
    // 7z, tar.xz and tar.zst: recurse, hidden files, password (7z), and the level.
    QString LibarchiveCommand(qint32 packer) const;

private:
    QCheckBox* chkArc(int index) const;
    qint32 currentPacker() const;
    QString fileListWithoutArchive() const;
    void fillLists();
    void fillItemList();
    void applyRules();
    void selectPacker(qint32 packer);
    void enableForPacker(qint32 packer);
    void onPackerChosen(int index);
    void browse();
    void chooseItems();
    void onOk();
    void runZip(const QString& list);
    // LHA and CAB: the items go to the driver in a list file; CAB marks folder lines with a separator.
    void runDriver(qint32 kind, const QString& command, bool markFolders, const QString& list, const QString& title);
    // Runs the work, then closes; success makes the archive and list the session's.
    void run(std::function<common::Status(ArcRunUi&)> work, const QString& title, const QString& list);
    void done(int result) override;

    std::unique_ptr<Ui::fArcPack> ui;
    const ArchiverSetup& m_setup;
    cArchiveSession& m_session;
    ArcRunWindows* m_run;
    bool m_addOnly = false;
    bool m_canceled = true;
};
