#include "archiver/fSelect.h"

#include "common/mmFile.h"
#include "common/ui/mmWindow.h"
#include "folderbrowser/BrivoFolderBrowser.h"
#include "platform/prompt/Prompt.h"
#include "ui_fSelect.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The folder view's details.
constexpr int DetailsStyle = 1;

// A folder, or a file with data to pack (a link counts as what it leads to). Pipes, sockets and
// devices are not: a packer reading a pipe would wait for ever.
bool CanPack(const QString& path)
{
    const QFileInfo item(path);
    return item.isDir() || item.isFile();
}

} // namespace

fSelect::fSelect(const QString& folder, QWidget* parent, const QString& fontName, quint32 fontHandle)
    : QDialog(parent)
    , ui(std::make_unique<Ui::fSelect>())
    , m_folder(folder.isEmpty() ? mmFile::AddTrailingSeparator(QDir::homePath()) : folder)
{
    ui->setupUi(this);
    connect(ui->cmdOk, &QPushButton::clicked, this, &fSelect::cmdOk_Click);
    connect(ui->cmdCancel, &QPushButton::clicked, this, &QDialog::reject);

    BrivoFolderBrowser* panel = ui->BrivoFolderBrowser1;
    // The panel shows the Desktop when it starts; the picker follows it only from its own folder on.
    panel->Activate();
    panel->SetStyle(DetailsStyle);
    connect(panel, &BrivoFolderBrowser::NotifyURL, this, [this](const QString& url) { onNotifyURL(url); });
    connect(panel, &BrivoFolderBrowser::NotifySelection, this, [this](int count) { onNotifySelection(count); });
    panel->SetURL(m_folder);
    if (!fontName.isEmpty()) {
        panel->SetFontColor(fontName, fontHandle, fontHandle);
        mmWindow::SetFontName(this, fontName);
    }
    mmWindow::CenterOnScreen(this);
    updateOK();
    ui->cmdOk->setFocus();
}

fSelect::~fSelect()
{
    closePanel();
}

BrivoFolderBrowser* fSelect::browser() const
{
    return ui->BrivoFolderBrowser1;
}

void fSelect::SetFolder(const QString& folder)
{
    m_folder = folder;
    ui->BrivoFolderBrowser1->SetURL(folder);
    updateOK();
}

int fSelect::ShowModal()
{
    return platform::ShowModal(this, windowTitle(), [this] { return exec(); });
}

void fSelect::done(int result)
{
    closePanel();
    QDialog::done(result);
}

void fSelect::closePanel()
{
    m_tracking = false;
    disconnect(ui->BrivoFolderBrowser1, nullptr, this, nullptr);
    ui->BrivoFolderBrowser1->Terminate();
}

void fSelect::onNotifyURL(const QString& url)
{
    if (!m_tracking)
        return;
    // Names selected elsewhere mean nothing in the new folder.
    if (url != m_folder)
        m_fileList.clear();
    m_folder = url;
    updateOK();
}

void fSelect::onNotifySelection(int count)
{
    m_fileList.clear();
    if (count != 0) {
        QString selected;
        ui->BrivoFolderBrowser1->GetSelectedFileList(selected);
        const QString folder = ui->BrivoFolderBrowser1->SelFolder_URL();
        for (const QString& name : selected.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
            if (CanPack(folder + name))
                m_fileList += name + QStringLiteral("\r\n");
    }
    updateOK();
}

void fSelect::updateOK()
{
    ui->cmdOk->setEnabled(!m_fileList.isEmpty() && mmFile::IsFolder(m_folder));
}

void fSelect::cmdOk_Click()
{
    m_canceled = false;
    m_folder = ui->BrivoFolderBrowser1->SelFolder_URL();
    accept();
}
