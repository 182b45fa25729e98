#include "archiver/fArcUnPack.h"

#include "archiver/ArcRunWindows.h"
#include "archiver/engine/ArchiverSettings.h"
#include "archiver/engine/ArchiverState.h"
#include "archiver/engine/ExtractionCommand.h"
#include "archiver/engine/mUnPack.h"
#include "common/mmFile.h"
#include "common/mmFileOper.h"
#include "common/ui/mmWindow.h"
#include "folderbrowser/fNewFolder.h"
#include "foldertree/BrivoFolderTreeView.h"
#include "platform/core/DoEvents.h"
#include "platform/prompt/Prompt.h"
#include "ui_fArcUnPack.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QSignalBlocker>

#include <unistd.h>

namespace {

const QString ComponentTitle = QStringLiteral("Arcvault");

// A target must be a folder of the file system that we may make files in. The shell's "can copy
// and delete" has no such meaning here: the home folder and mount points lack "delete" yet are the
// usual targets, and a folder on a read-only volume keeps it.
bool CanExtractInto(const QString& folder)
{
    return !folder.isEmpty() && mmFile::IsFolder(folder)
        && ::access(QFile::encodeName(folder).constData(), W_OK | X_OK) == 0;
}

} // namespace

fArcUnPack::fArcUnPack(QWidget* parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::fArcUnPack>())
{
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    connect(ui->optExtract_2, &QRadioButton::toggled, ui->txtExtension, &QLineEdit::setEnabled);
    connect(ui->cmdNewFolder, &QPushButton::clicked, this, &fArcUnPack::cmdNewFolder_Click);
    connect(ui->cmdOK, &QPushButton::clicked, this, &fArcUnPack::cmdOK_Click);
    connect(ui->cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    // The target may be typed, or taken from the folders used before (the last one first).
    {
        const QSignalBlocker quiet(ui->cmbFolder);
        ui->cmbFolder->addItems(ArchiverSettings::RecentUnpackFolders());
        ui->cmbFolder->setCurrentIndex(-1);
    }
    connect(ui->cmbFolder, &QComboBox::editTextChanged, this, &fArcUnPack::onFolderEdited);
    connect(ui->cmbFolder, &QComboBox::activated, this, [this] { takeTypedFolder(); });
    connect(ui->cmbFolder->lineEdit(), &QLineEdit::editingFinished, this, &fArcUnPack::takeTypedFolder);

    const ArchiverState& state = TheArchiverState();
    // The tree starts on the Desktop: that is where it is, not the target the archive was opened with.
    ui->BrivoFolderTreeView1->Activate();
    connect(ui->BrivoFolderTreeView1, &BrivoFolderTreeView::SelectionChanged, this, &fArcUnPack::onTreeSelectionChanged);
    setWindowTitle(QStringLiteral("Extract files in ") + mmFile::SingleQuoted(mmFile::LastPart(state.currentArchive)));
    ui->chkOpt_0->setEnabled(state.currentKind != ArchiverKind::Ace);
    if (!state.fontName.isEmpty())
        mmWindow::SetFontName(this, state.fontName);
    adjustSize();
    setFixedSize(size());
    adoptFolder(state.currentFolder);
    ui->cmdOK->setFocus();
}

fArcUnPack::~fArcUnPack()
{
    closeTree();
}

BrivoFolderTreeView* fArcUnPack::tree() const
{
    return ui->BrivoFolderTreeView1;
}

void fArcUnPack::SetFolder(const QString& folder)
{
    ui->BrivoFolderTreeView1->SetSelFolder(folder);
    // The target is the folder asked for, also where the tree reaches only a folder above it.
    adoptFolder(folder.isEmpty() ? folder : mmFile::AddTrailingSeparator(folder));
}

void fArcUnPack::SetFiles(const QString& list)
{
    TheArchiverState().currentFileList = list;
    const bool any = !list.isEmpty();
    ui->optExtract_0->setEnabled(any);
    (any ? ui->optExtract_0 : ui->optExtract_1)->setChecked(true);
}

QString fArcUnPack::GetFolder() const
{
    return TheArchiverState().currentFolder;
}

int fArcUnPack::ShowModal()
{
    return platform::ShowModal(this, windowTitle(), [this] { return exec(); });
}

void fArcUnPack::done(int result)
{
    closeTree();
    QDialog::done(result);
}

void fArcUnPack::closeTree()
{
    // The tree's nodes go away with selection changes that are no choice of the user's.
    disconnect(ui->BrivoFolderTreeView1, nullptr, this, nullptr);
    ui->BrivoFolderTreeView1->Terminate();
}

void fArcUnPack::onTreeSelectionChanged()
{
    adoptFolder(ui->BrivoFolderTreeView1->SelFolder_Path);
}

// A folder we may make files in becomes the target; OK waits for one.
void fArcUnPack::adoptFolder(const QString& folder)
{
    const bool usable = CanExtractInto(folder) && mmFile::IsFile(TheArchiverState().currentArchive);
    if (usable) {
        TheArchiverState().currentFolder = folder;
        showFolder(folder);
    }
    ui->cmdOK->setEnabled(usable);
    ui->cmdNewFolder->setEnabled(usable);
}

void fArcUnPack::showFolder(const QString& folder)
{
    const QSignalBlocker quiet(ui->cmbFolder);
    ui->cmbFolder->setEditText(folder);
    ui->cmbFolder->setToolTip(folder);
}

// A typed target counts as soon as it is a folder we may make files in.
void fArcUnPack::onFolderEdited(const QString& text)
{
    const bool usable = CanExtractInto(text) && mmFile::IsFile(TheArchiverState().currentArchive);
    ui->cmdOK->setEnabled(usable);
    ui->cmdNewFolder->setEnabled(usable);
}

void fArcUnPack::takeTypedFolder()
{
    const QString folder = mmFile::AddTrailingSeparator(ui->cmbFolder->currentText().trimmed());
    if (!CanExtractInto(folder) || folder == TheArchiverState().currentFolder)
        return;
    SetFolder(folder);
}

void fArcUnPack::cmdNewFolder_Click()
{
    fNewFolder dialog(this, ComponentTitle);
    QString folder = TheArchiverState().currentFolder;
    const QString name = mmFileOper::NewFolderByDialog(folder, dialog);
    if (!name.isEmpty())
        ui->BrivoFolderTreeView1->GoToChild(name);
}

QString fArcUnPack::Command() const
{
    ExtractionCommand::Options options;
    options.useFolderNames = ui->chkOpt_1->isChecked();
    options.yesToAll = ui->chkOpt_0->isChecked() && ui->chkOpt_0->isEnabled();
    options.selectedFiles = ui->optExtract_0->isChecked();
    return ExtractionCommand::For(TheArchiverState().currentKind, options);
}

QString fArcUnPack::FileListArgument() const
{
    if (ui->optExtract_0->isChecked())
        return u'@' + mUnPack::WriteListFile(TheArchiverState().currentFileList);
    if (ui->optExtract_1->isChecked())
        return QStringLiteral("*.*");
    return ui->txtExtension->text();
}

void fArcUnPack::cmdOK_Click()
{
    takeTypedFolder();
    const ArchiverState& state = TheArchiverState();
    ArchiverSettings::RememberUnpackFolder(state.currentFolder);
    ArcRunWindows windows(this);
    mUnPack::RunExtraction(quint32(winId()), Command(), state.currentArchive,
        mmFile::StripTrailingSeparator(state.currentFolder), FileListArgument(), &windows);
    platform::DoEvents();
    accept();
}
