#pragma once

#include <QDialog>

#include <memory>

class QCheckBox;

namespace Ui {
class fArcPack;
}

// "Compress Files": packer, action, level, options, the archive path and the items to pack, from
// the archiver state's current archive, folder and file list. OK runs the ZIP engine or the LHA
// or CAB driver; success makes the archive (and its items) the state's current ones.
class fArcPack : public QDialog {
    Q_OBJECT
public:
    explicit fArcPack(QWidget* parent = nullptr);
    ~fArcPack() override;

    // Locks the packer, the archive path and its browse button (adding to an open archive).
    void SetAddOnly(bool addOnly);
    bool AddOnly() const { return m_addOnly; }
    // True unless the user ended with OK.
    bool Canceled() const { return m_canceled; }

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
    bool runZip(const QString& list);
    // LHA and CAB: the items go to the driver in a list file; CAB marks folder lines with a separator.
    bool runDriver(qint32 kind, const QString& command, bool markFolders, const QString& list, const QString& title);
    void makeCurrent(const QString& list);

    std::unique_ptr<Ui::fArcPack> ui;
    bool m_addOnly = false;
    bool m_canceled = true;
};
