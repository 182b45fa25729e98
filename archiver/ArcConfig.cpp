/*
 * A dialog in which the user picks which packing and unpacking kinds the archiver uses. Two tables
 * pair each kind's bit with its label and library, and boxes() matches their rows by position to
 * the form's check boxes, so the table order and the box names must stay in step. A box can be
 * used only when the archiver state knows a version for its library, and it starts checked from
 * effectiveMask. OK builds and saves a new mask; Cancel reloads the saved one.
 */
#include "archiver/ArcConfig.h"

#include "archiver/engine/ArchiverSettings.h"
#include "archiver/engine/ArchiverState.h"
#include "common/ui/mmWindow.h"
#include "platform/prompt/Prompt.h"
#include "ui_ArcConfig.h"

#include <QCheckBox>

namespace arcvault {

namespace {

// One row: the kind's bit in the enabled mask, the label shown on its box, and the library file
// whose known version decides whether the box can be used.
struct KindLibrary {
    qint32 bit;
    const char* name;
    const char* library;
};

// The packers' boxes, then the unpackers', in the window's order.
constexpr KindLibrary packers[] = {
    {ArchiverKind::PackZip, "ZIP", "InfoZip32.dll"},
    {ArchiverKind::PackLha, "LHA", "UnLha32.dll"},
    {ArchiverKind::PackCab, "CAB", "Cab32.dll"},
    {ArchiverKind::Pack7z, "7Z", "7-zip32.dll"},
    {ArchiverKind::PackTarXz, "TAR.XZ", "Tar32.dll"},
    {ArchiverKind::PackTarZst, "TAR.ZST", "Tar32.dll"},
};
// Several kinds share one library file, so a single missing library disables all of their boxes.
constexpr KindLibrary unpackers[] = {
    {ArchiverKind::Zip, "ZIP", "UnZip32.dll"},
    {ArchiverKind::Rar, "RAR", "UnRar32.dll"},
    {ArchiverKind::Arj, "ARJ", "UnArj32j.dll"},
    {ArchiverKind::Lha, "LHA", "UnLha32.dll"},
    {ArchiverKind::Cab, "CAB", "Cab32.dll"},
    {ArchiverKind::Tar, "TAR", "Tar32.dll"},
    {ArchiverKind::Ace, "ACE", "UnAce.dll"},
    {ArchiverKind::SevenZip, "7-ZIP", "7-zip32.dll"},
    {ArchiverKind::Xz, "XZ/LZMA", "Tar32.dll"},
    {ArchiverKind::Zstd, "ZSTD", "Tar32.dll"},
    {ArchiverKind::Lz4, "LZ4", "Tar32.dll"},
    {ArchiverKind::Lzip, "LZIP", "Tar32.dll"},
    {ArchiverKind::Iso, "ISO", "UnIso32.dll"},
    {ArchiverKind::Cpio, "CPIO", "Tar32.dll"},
    {ArchiverKind::Ar, "AR/DEB", "Tar32.dll"},
    {ArchiverKind::Rpm, "RPM", "Tar32.dll"},
    {ArchiverKind::Xar, "XAR", "Tar32.dll"},
    {ArchiverKind::ZipNamed, "ZIP (JAR, DOCX...)", "UnZip32.dll"},
};

// File names compare without regard to case, as the system's library look-up does.
QString versionOf(const QString& library)
{
    // Searches the map one entry at a time because the map's own key order is case-sensitive. The
    // first key that matches wins, and an empty result disables the box.
    const QMap<QString, QString>& versions = TheArchiverState().libraryVersions;
    for (auto it = versions.cbegin(); it != versions.cend(); ++it)
        if (it.key().compare(library, Qt::CaseInsensitive) == 0)
            return it.value();
    return {};
}

} // namespace

// A check box paired with the table row it stands for.
struct fConfig::Box {
    QCheckBox* box;
    KindLibrary kind;
};

fConfig::fConfig(QWidget* parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::fConfig>())
{
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    connect(ui->cmdOK, &QPushButton::clicked, this, &fConfig::cmdOK_Click);
    connect(ui->cmdCancel, &QPushButton::clicked, this, &fConfig::cmdCancel_Click);

    const ArchiverState& state = TheArchiverState();
    for (const Box& b : boxes()) {
        const QString version = versionOf(QLatin1String(b.kind.library));
        b.box->setEnabled(!version.isEmpty());
        // The label is the kind's name, a space, and the version.
        b.box->setText(QLatin1String(b.kind.name) + u' ' + version);
        b.box->setChecked(state.effectiveMask() & b.kind.bit);
    }
    if (!state.fontName.isEmpty())
        mmWindow::SetFontName(this, state.fontName);
    // The size is fixed only after the font is set, so the font decides it.
    adjustSize();
    setFixedSize(size());
    mmWindow::CenterOnScreen(this);
    ui->cmdOK->setFocus();
}

fConfig::~fConfig() = default;

QList<fConfig::Box> fConfig::boxes() const
{
    // The boxes are named after their place in the tables: chkPacker_0..., chkUnPacker_0...
    QList<Box> all;
    int i = 0;
    for (const KindLibrary& kind : packers)
        all.append({findChild<QCheckBox*>(QStringLiteral("chkPacker_%1").arg(i++)), kind});
    // The counter starts again for the second table, so the third unpacker row is chkUnPacker_2.
    i = 0;
    for (const KindLibrary& kind : unpackers)
        all.append({findChild<QCheckBox*>(QStringLiteral("chkUnPacker_%1").arg(i++)), kind});
    return all;
}

int fConfig::ShowModal()
{
    // Runs exec through platform::ShowModal under the window title and returns whatever that
    // gives.
    return platform::ShowModal(this, windowTitle(), [this] { return exec(); });
}

void fConfig::cmdOK_Click()
{
    // A box that cannot be chosen counts as unchecked: the kind of a missing library is off.
    qint32 mask = 0;
    // A disabled box counts as unchecked even when it shows a check.
    for (const Box& b : boxes())
        if (b.box->isEnabled() && b.box->isChecked())
            mask |= b.kind.bit;
    TheArchiverState().enabledMask = mask;
    ArchiverSettings::SaveEnabledMask(mask);
    accept();
}

void fConfig::cmdCancel_Click()
{
    // Throws away any unsaved choice by taking the mask from what ArchiverSettings has stored.
    TheArchiverState().enabledMask = ArchiverSettings::LoadEnabledMask();
    reject();
}

} // namespace arcvault
