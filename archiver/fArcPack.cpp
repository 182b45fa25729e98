/*
 * Builds a packing command from the chosen packer, action, level and five option boxes, and runs
 * it on the items of the archiver state's current folder and file list. The constructor fills the
 * combos from the state's effective mask and loads the archive path and items. applyRules runs
 * again on every edit of the path: it enables OK and selects the packer that the path's last
 * extension names. Choosing a packer rewrites the path's ending and switches which options apply.
 * OK drops the archive's own line from the list, runs the ZIP engine or a list-file driver, and on
 * success makes this archive and list the state's current ones.
 */
#include "archiver/fArcPack.h"

#include "ui_fArcPack.h"

#include "archiver/ArcRunWindows.h"
#include "archiver/engine/ArchiverState.h"
#include "archiver/engine/mArcEdit.h"
#include "archiver/engine/mUnPack.h"
#include "archiver/engine/mZip.h"
#include "archiver/fSelect.h"
#include "common/mmFile.h"
#include "common/ui/mmWindow.h"
#include "platform/core/DoEvents.h"
#include "platform/prompt/Prompt.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The state's file list keeps one item per line, separated by CR LF.
const QString CrLf = QStringLiteral("\r\n");

// One row per packer: bit is both the ArchiverKind value and the packer combo's item data, and
// packerOf finds a row by it.
struct PackerKind {
    qint32 bit;
    const char* name;
    const char* extension;  // the last one, which chooses the packer
    const char* browseTitle;
    const char* filter;
    const char* suffix;     // what a chosen packer puts after the base name
};

const PackerKind Packers[] = {
    {ArchiverKind::PackZip, "Zip", "zip", "Create Zip File", "All Files (*.*);;Zip Files (*.zip)", "zip"},
    {ArchiverKind::PackLha, "Lha", "lzh", "Create LHA File", "All Files (*.*);;LHA Files (*.lzh)", "lzh"},
    {ArchiverKind::PackCab, "Cab", "cab", "Create CAB File", "All Files (*.*);;CAB Files (*.cab)", "cab"},
    {ArchiverKind::Pack7z, "7z", "7z", "Create 7z File", "All Files (*.*);;7z Files (*.7z)", "7z"},
    {ArchiverKind::PackTarXz, "Tar.xz", "xz", "Create tar.xz File", "All Files (*.*);;tar.xz Files (*.tar.xz)",
        "tar.xz"},
    {ArchiverKind::PackTarZst, "Tar.zst", "zst", "Create tar.zst File",
        "All Files (*.*);;tar.zst Files (*.tar.zst)", "tar.zst"},
};

// These three share LibarchiveCommand's syntax, the level control and a box 3 that means hidden
// files.
bool packsThroughLibarchive(qint32 packer)
{
    return packer == ArchiverKind::Pack7z || packer == ArchiverKind::PackTarXz || packer == ArchiverKind::PackTarZst;
}

// The archive's name without its packer's ending: "x" of x.tar.xz, x.7z or x.zip.
QString baseWithoutSuffix(const QString& archive)
{
    QString base = mmFile::BaseName(archive);
    // For x.tar.xz the base name is "x.tar", and chopping the four characters of ".tar" leaves
    // "x"; the test ignores case, so "X.TAR" loses it too.
    if (base.endsWith(QLatin1String(".tar"), Qt::CaseInsensitive))
        base.chop(4);
    return base;
}

const PackerKind* packerOf(qint32 bit)
{
    // A linear search: nullptr for a bit not in the table, which onPackerChosen and browse take as
    // no packer to act on.
    for (const PackerKind& p : Packers)
        if (p.bit == bit)
            return &p;
    return nullptr;
}

} // namespace

fArcPack::fArcPack(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      ui(std::make_unique<Ui::fArcPack>())
{
    ui->setupUi(this);
    fillLists();
    // The path is set before textChanged is connected below, so applyRules does not fire here, and
    // the explicit call after fillItemList does its work instead.
    ui->txtArcFile->setText(TheArchiverState().currentArchive);
    fillItemList();
    applyRules();
    connect(ui->cmbPacker, &QComboBox::activated, this, &fArcPack::onPackerChosen);
    connect(ui->txtArcFile, &QLineEdit::textChanged, this, &fArcPack::applyRules);
    connect(ui->cmdArcFile, &QPushButton::clicked, this, &fArcPack::browse);
    connect(ui->cmdArcList, &QPushButton::clicked, this, &fArcPack::chooseItems);
    connect(ui->cmdOk, &QPushButton::clicked, this, &fArcPack::onOk);
    connect(ui->cmdCancel, &QPushButton::clicked, this, &fArcPack::reject);
    // The fixed size is taken after the font is set, so the dialog fits the state's font.
    mmWindow::SetFontName(this, TheArchiverState().fontName);
    setFixedSize(sizeHint());
    mmWindow::CenterOnScreen(this);
}

fArcPack::~fArcPack() = default;

QCheckBox* fArcPack::chkArc(int index) const
{
    // Indexes 0 to 4 name the five option boxes in order.
    QCheckBox* const boxes[] = {ui->chkArc_0, ui->chkArc_1, ui->chkArc_2, ui->chkArc_3, ui->chkArc_4};
    return boxes[index];
}

void fArcPack::fillLists()
{
    // Only packers whose bit is in the mask are offered. With none, currentPacker reads 0 and onOk
    // does nothing.
    const qint32 mask = TheArchiverState().effectiveMask();
    for (const PackerKind& p : Packers)
        if (mask & p.bit)
            ui->cmbPacker->addItem(QLatin1String(p.name), p.bit);
    // Each action's data letter becomes the first word of the ZIP and LHA commands.
    ui->cmbAction->addItem(QStringLiteral("Add Files (add/replace)"), QStringLiteral("a"));
    ui->cmbAction->addItem(QStringLiteral("Update Files (add/update)"), QStringLiteral("u"));
    ui->cmbAction->addItem(QStringLiteral("Freshen Existing Files"), QStringLiteral("f"));
    ui->cmbAction->addItem(QStringLiteral("Move Files"), QStringLiteral("m"));
    ui->cmbLevel->addItem(QStringLiteral("High Level"), 9);
    ui->cmbLevel->addItem(QStringLiteral("Medium Level"), 6);
    ui->cmbLevel->addItem(QStringLiteral("Low Level (just copy)"), 0);
    // Index 1 makes Medium, level 6, the default.
    ui->cmbLevel->setCurrentIndex(1);
    enableForPacker(currentPacker());
}

qint32 fArcPack::currentPacker() const
{
    // An empty combo gives an invalid QVariant, which reads as 0.
    return ui->cmbPacker->currentData().toInt();
}

// An archive never packs itself: its own line goes when it names the archive below the base.
QString fArcPack::fileListWithoutArchive() const
{
    const ArchiverState& state = TheArchiverState();
    // Each line joins the base folder and is cleaned before it is compared with the cleaned
    // archive path. For example, base C:\work with lines "a.txt" and "out.zip" and archive
    // C:\work\out.zip leaves only "a.txt". Empty lines are kept, so a trailing CR LF survives the
    // join.
    const QString archive = QDir::cleanPath(ui->txtArcFile->text());
    const QString folder = mmFile::AddTrailingSeparator(state.currentFolder);
    QStringList kept;
    for (const QString& line : state.currentFileList.split(CrLf))
        if (line.isEmpty() || QDir::cleanPath(folder + line) != archive)
            kept << line;
    return kept.join(CrLf);
}

void fArcPack::fillItemList()
{
    const QString folder = mmFile::AddTrailingSeparator(TheArchiverState().currentFolder);
    ui->lstArcList->clear();
    // The list shows full paths; empty lines are skipped.
    for (const QString& line : fileListWithoutArchive().split(CrLf))
        if (!line.isEmpty())
            ui->lstArcList->addItem(folder + line);
}

void fArcPack::SetAddOnly(bool addOnly)
{
    m_addOnly = addOnly;
    applyRules();
}

void fArcPack::applyRules()
{
    ArchiverState& state = TheArchiverState();
    ui->cmbPacker->setEnabled(!m_addOnly);
    ui->txtArcFile->setEnabled(!m_addOnly);
    ui->cmdArcFile->setEnabled(!m_addOnly);
    // When the base folder is gone, the shared state's file list is cleared as well as the shown
    // list.
    const bool baseExists = mmFile::IsFolder(state.currentFolder);
    if (!baseExists && !state.currentFileList.isEmpty()) {
        state.currentFileList.clear();
        fillItemList();
    }
    const QString archive = ui->txtArcFile->text();
    const QString archiveFolder = mmFile::ParentPart(archive);
    // OK needs at least one item besides the archive, an existing base folder, and a path whose
    // parent part differs from the path itself and is an existing folder.
    ui->cmdOk->setEnabled(!fileListWithoutArchive().remove(CrLf).isEmpty() && baseExists
        && archiveFolder != archive && mmFile::IsFolder(archiveFolder));
    // Only the last extension counts: x.tar.zst gives "zst", which picks Tar.zst.
    const QString extension = mmFile::Extension(mmFile::LastPart(archive));
    for (const PackerKind& p : Packers)
        if (extension.compare(QLatin1String(p.extension), Qt::CaseInsensitive) == 0)
            selectPacker(p.bit);
}

// The packer named by the archive's extension; its controls follow it as they do a click.
void fArcPack::selectPacker(qint32 packer)
{
    const int index = ui->cmbPacker->findData(packer);
    // Returning when the packer is not offered, or is already current, keeps the user's action
    // while this reruns on every keystroke.
    if (index < 0 || index == ui->cmbPacker->currentIndex())
        return;
    // A change made in code does not emit activated, so onPackerChosen does not run and the path
    // is left as typed; the enabling and the action reset are done here instead.
    ui->cmbPacker->setCurrentIndex(index);
    ui->cmbAction->setCurrentIndex(0);
    enableForPacker(packer);
}

void fArcPack::enableForPacker(qint32 packer)
{
    const bool zip = packer == ArchiverKind::PackZip;
    const bool lha = packer == ArchiverKind::PackLha;
    const bool libarchive = packsThroughLibarchive(packer);
    // Enabled controls follow what each command reads: LHA reads boxes 0 and 3, CAB only box 0,
    // and 7z also box 2. Only ZIP reads all five.
    ui->cmbAction->setEnabled(zip || lha);
    ui->cmbLevel->setEnabled(zip || libarchive);
    chkArc(0)->setEnabled(true);
    chkArc(1)->setEnabled(zip);
    chkArc(2)->setEnabled(zip || packer == ArchiverKind::Pack7z);
    chkArc(3)->setEnabled(zip || lha || libarchive);
    chkArc(4)->setEnabled(zip);
}

void fArcPack::onPackerChosen(int index)
{
    const PackerKind* packer = packerOf(ui->cmbPacker->itemData(index).toInt());
    if (!packer)
        return;
    enableForPacker(packer->bit);
    ui->cmbAction->setCurrentIndex(0);
    const QString archive = ui->txtArcFile->text();
    const QString folder = mmFile::ParentPart(archive);
    const QString base = baseWithoutSuffix(archive);
    // No separator is added between folder and base. Choosing Zip for C:\out\x.tar.xz gives the
    // base "x", and the path becomes C:\out\x.zip. Setting the text reruns applyRules, and
    // selectPacker then finds this packer already current.
    if (folder != archive && !base.isEmpty())
        ui->txtArcFile->setText(folder + base + QLatin1Char('.') + QLatin1String(packer->suffix));
}

void fArcPack::browse()
{
    const PackerKind* packer = packerOf(currentPacker());
    if (m_addOnly || !packer)
        return;
    platform::Question question;
    question.kind = platform::QuestionKind::SaveFile;
    question.title = QLatin1String(packer->browseTitle);
    question.details.insert(QStringLiteral("folder"), ui->txtArcFile->text());
    question.details.insert(QStringLiteral("filter"), QLatin1String(packer->filter));
    // Filter 2 is the packer's own filter, the entry after All Files.
    question.details.insert(QStringLiteral("filterIndex"), 2);
    question.details.insert(QStringLiteral("defaultExt"), QLatin1String(packer->extension));
    const platform::Answer answer = platform::ask(question);
    QString chosen = answer.value.toString();
    if (answer.choice != 1 || chosen.isEmpty())
        return;
    // A bare name gets the packer's suffix, not its extension: "x" becomes x.tar.xz under Tar.xz.
    if (mmFile::Extension(mmFile::LastPart(chosen)).isEmpty())
        chosen += QLatin1Char('.') + QLatin1String(packer->suffix);
    ui->txtArcFile->setText(chosen);
}

void fArcPack::chooseItems()
{
    ArchiverState& state = TheArchiverState();
    fSelect picker(state.currentFolder, this);
    picker.ShowModal();
    // A cancelled picker leaves the state untouched; otherwise its folder and list replace the
    // state's directly.
    if (picker.Canceled())
        return;
    state.currentFolder = mmFile::AddTrailingSeparator(picker.Folder());
    state.currentFileList = picker.FileList();
    fillItemList();
    applyRules();
}

QString fArcPack::ZipCommand() const
{
    static const char* const flags[] = {"-r ", "-d ", "-p ", "-s ", "-v "};
    QString command = ui->cmbAction->currentData().toString() + QLatin1Char(' ');
    // Each checked box adds its flag in box order. With no box checked and High level, the command
    // is "u -l9".
    for (int i = 0; i < 5; ++i)
        if (chkArc(i)->isChecked())
            command += QLatin1String(flags[i]);
    return command + QStringLiteral("-l") + QString::number(ui->cmbLevel->currentData().toInt());
}

QString fArcPack::LhaCommand() const
{
    return ui->cmbAction->currentData().toString() + QLatin1Char(' ')
        + (chkArc(0)->isChecked() ? QStringLiteral("-r2 ") : QString())
        + (chkArc(3)->isChecked() ? QStringLiteral("-a1 ") : QString()) + QStringLiteral("-x1 ");
}

QString fArcPack::CabCommand() const
{
    return QStringLiteral("-a -mz -k ") + (chkArc(0)->isChecked() ? QStringLiteral("-r ") : QString());
}

QString fArcPack::LibarchiveCommand(qint32 packer) const
{
    const bool sevenZip = packer == ArchiverKind::Pack7z;
    // For Tar.xz with box 0 checked and High level, the command is "cvf -r -l9". Box 2 adds its
    // password flag only for 7z.
    return (sevenZip ? QStringLiteral("-a ") : QStringLiteral("cvf "))
        + (chkArc(0)->isChecked() ? QStringLiteral("-r ") : QString())
        + (chkArc(3)->isChecked() ? QStringLiteral("-s ") : QString())
        + (sevenZip && chkArc(2)->isChecked() ? QStringLiteral("-p ") : QString()) + QStringLiteral("-l")
        + QString::number(ui->cmbLevel->currentData().toInt());
}

void fArcPack::makeCurrent(const QString& list)
{
    ArchiverState& state = TheArchiverState();
    // Called only after a run succeeds, so a failed run leaves the current archive and list as
    // they were.
    state.currentArchive = ui->txtArcFile->text();
    state.currentFileList = list;
}

bool fArcPack::runZip(const QString& list)
{
    const QString archive = ui->txtArcFile->text();
    const QString base = TheArchiverState().currentFolder;
    // The dialog is hidden and events are pumped before the engine runs, so it is gone before the
    // run windows appear.
    hide();
    platform::DoEvents();
    ArcRunWindows windows(parentWidget());
    if (!mZip::run(ZipCommand(), archive, base, list, &windows))
        return false;
    makeCurrent(list);
    return true;
}

bool fArcPack::runDriver(qint32 kind, const QString& command, bool markFolders, const QString& list,
    const QString& title)
{
    const QString base = mmFile::AddTrailingSeparator(TheArchiverState().currentFolder);
    const QString folderSuffix = markFolders ? mmFile::Separator(base) : QString();
    // The command already ends in a space for LHA and CAB, so this gives a double space: "-a -mz
    // -k -r  C:\out\x.cab C:\work\". The items go to the driver separately, through the packing
    // list.
    const QString line = command + QLatin1Char(' ') + mmFile::QuoteIfSpaced(ui->txtArcFile->text()) + QLatin1Char(' ')
        + mmFile::QuoteIfSpaced(base);
    if (!mArcEdit::RunListCommand(kind, quint32(winId()), line, mUnPack::PackingList(base, list, folderSuffix), title))
        return false;
    makeCurrent(list);
    return true;
}

void fArcPack::onOk()
{
    const qint32 packer = currentPacker();
    // An empty combo, or OK disabled by applyRules, makes this a no-op.
    if (!packer || !ui->cmdOk->isEnabled())
        return;
    QString list = fileListWithoutArchive();
    // Only one trailing CR LF is chopped.
    if (list.endsWith(CrLf))
        list.chop(2);
    QDir().mkdir(mmFile::ParentPart(ui->txtArcFile->text()));
    if (packer == ArchiverKind::PackZip)
        runZip(list);
    else if (packer == ArchiverKind::PackLha)
        runDriver(ArchiverKind::PackLha, LhaCommand(), false, list, QStringLiteral("LHA Message"));
    else if (packer == ArchiverKind::Pack7z)
        runDriver(packer, LibarchiveCommand(packer), false, list, QStringLiteral("7-ZIP Message"));
    else if (packsThroughLibarchive(packer))
        runDriver(packer, LibarchiveCommand(packer), false, list, QStringLiteral("TAR Message"));
    else
        runDriver(ArchiverKind::PackCab, CabCommand(), true, list, QStringLiteral("CAB Message"));
    // The run's result decides only whether the state is updated; once the guards pass, the dialog
    // closes as accepted either way.
    m_canceled = false;
    accept();
}
