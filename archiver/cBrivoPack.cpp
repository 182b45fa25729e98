#include "archiver/cBrivoPack.h"

#include "archiver/engine/ArchiverDrivers.h"
#include "archiver/engine/ArchiverSettings.h"
#include "archiver/engine/cArchiveSession.h"
#include "archiver/ArcConfig.h"
#include "archiver/fArcMain.h"
#include "archiver/fArcPack.h"
#include "archiver/fArcPassword.h"
#include "common/mmFile.h"
#include "common/mmFileVersion.h"
#include "platform/archive/ArchiverLibrary.h"
#include "platform/prompt/Prompt.h"
#include "platform/prompt/SystemMessageBox.h"
#include "platform/ui/WaitCursor.h"

#include <QDir>

namespace {

struct Library {
    const char* file;
    qint32 kinds;    // the bits it makes available
    int lowest;      // -1: only looked up, no driver asked for its version
};

const Library libraries[] = {
    {"InfoZip32.dll", ArchiverKind::PackZip, -1},
    {"UnZip32.dll", ArchiverKind::Zip | ArchiverKind::ZipNamed, 78},
    {"UnRar32.dll", ArchiverKind::Rar, 0},
    {"UnArj32j.dll", ArchiverKind::Arj, 12},
    {"UnLha32.dll", ArchiverKind::Lha | ArchiverKind::PackLha, 87},
    {"Cab32.dll", ArchiverKind::Cab | ArchiverKind::PackCab, 65},
    {"Tar32.dll", ArchiverKind::TarLibraryKinds | ArchiverKind::PackTarXz | ArchiverKind::PackTarZst, 53},
    {"UnAce.dll", ArchiverKind::Ace, -1},
    {"7-zip32.dll", ArchiverKind::SevenZip | ArchiverKind::Pack7z, 100},
    {"UnIso32.dll", ArchiverKind::Iso, 100},
};

// The lowest unpacker bit of a library's kinds: the one its driver is made for.
qint32 unpackerOf(qint32 kinds)
{
    const qint32 unpackers = kinds & ArchiverKind::Unpackers;
    return unpackers & -unpackers;
}

// The library's version text when it is present and recent enough; empty otherwise.
QString versionOf(const Library& library)
{
    const QString path = platform::ArchiverLibrary::locate(QString::fromLatin1(library.file));
    if (path.isEmpty())
        return QString();
    if (library.lowest >= 0) {
        auto driver = CreateArchiverDriver(unpackerOf(library.kinds));
        if (!driver || driver->Version() < library.lowest)
            return QString();
    }
    return mmFileVersion::FileVersionText(path);
}

bool readable(qint32 kind, const QString& file)
{
    auto driver = CreateUnpacker(kind);
    return driver && driver->CheckArchive(file);
}

} // namespace

cBrivoPack::cBrivoPack()
{
    m_setup.enabledMask = ArchiverSettings::LoadEnabledMask();
    detectLibraries();
    SetTempDir(QDir::tempPath());
}

cBrivoPack::~cBrivoPack()
{
    ArchiverSettings::SaveEnabledMask(m_setup.enabledMask);
    // Closing a window lets events run, which may end up here again: close once.
    if (m_unloading)
        return;
    m_unloading = true;
    fArcMain::UnloadAll();
}

void cBrivoPack::detectLibraries()
{
    ArchiverSetup& state = m_setup;
    state.availableMask = 0;
    state.libraryVersions.clear();
    for (const Library& library : libraries) {
        const QString version = versionOf(library);
        state.libraryVersions.insert(QString::fromLatin1(library.file), version);
        if (!version.isEmpty())
            state.availableMask |= library.kinds;
    }
}

bool cBrivoPack::IsBusy() const
{
    const fArcMain* browser = fArcMain::Instance();
    return browser && browser->IsOpen();
}

void cBrivoPack::SetFont(const QString& sFontName, quint32 hFont)
{
    m_setup.fontName = sFontName;
    m_setup.fontHandle = hFont;
    fArcPassword::Route(sFontName);
}

bool cBrivoPack::CanCreateArchive() const
{
    return (m_setup.effectiveMask() & ArchiverKind::Packers) != 0;
}

bool cBrivoPack::CreateArchive(const QString& sArcFile, const QString& sArcDir, const QString& sArcList,
    QWidget* fParent)
{
    if (sArcFile.isEmpty() || sArcDir.isEmpty())
        return false;
    cArchiveSession session {sArcFile, 0, sArcDir, sArcList, m_setup.tempFolder};
    fArcPack dialog(m_setup, session, fParent);
    dialog.SetAddOnly(false);
    platform::ShowModal(&dialog, dialog.windowTitle(), [&dialog] { return dialog.exec(); });
    return false;
}

void cBrivoPack::Configure()
{
    arcvault::fConfig settings(m_setup);
    settings.ShowModal();
}

qint32 cBrivoPack::KindOfName(const QString& sArcFile)
{
    return KindOfArchiveName(sArcFile);
}

qint32 cBrivoPack::KindOfFile(const QString& sArcFile)
{
    return KindOfArchiveFile(sArcFile);
}

bool cBrivoPack::CanOpenArchive(const QString& sArcFile, qint32* nArcMode, bool bMsg) const
{
    const qint32 effective = m_setup.effectiveMask();
    if (sArcFile.isEmpty() || (effective & ArchiverKind::Unpackers) == 0)
        return false;
    const qint32 kind = KindOfFile(sArcFile);
    if (kind == 0)
        return false;
    const QString title = QStringLiteral("Open '") + mmFile::LastPart(sArcFile) + QStringLiteral("' by Duopane");
    const QString crlf = QStringLiteral("\r\n");
    if ((effective & kind) == 0) {
        if (bMsg)
            platform::SystemMessageBox(QStringLiteral("The necessary archiver library is not properly installed.") + crlf
                    + QStringLiteral("Or, the user turned off the use of that library.") + crlf + crlf
                    + QStringLiteral("Check the configuration or install Duopane again."),
                title, platform::MB_OK | platform::MB_ICONINFORMATION);
        return false;
    }
    if (!readable(kind, sArcFile)) {
        platform::SystemMessageBox(QStringLiteral("The necessary archiver library is properly installed.") + crlf
                + QStringLiteral("But it can not be opened by Duopane.") + crlf + crlf
                + QStringLiteral("It might be corrupted archive.") + crlf
                + QStringLiteral("It will be tried by external program !!!"),
            title, platform::MB_OK | platform::MB_ICONINFORMATION);
        return false;
    }
    if (nArcMode)
        *nArcMode = kind;
    return true;
}

bool cBrivoPack::OpenArchive(const QString& sArcFile, QString sArcDir, QWidget* fParent)
{
    if (sArcFile.isEmpty())
        return false;
    // A run going on the browsed archive is left alone: the browser comes to the front. A listing
    // being read gives way to the new archive's.
    if (fArcMain* working = fArcMain::Instance(); working && working->IsWorking()) {
        working->raise();
        return true;
    }
    if (sArcDir.isEmpty())
        sArcDir = mmFile::AddTrailingSeparator(mmFile::ParentPart(sArcFile));
    const platform::WaitCursor wait;
    qint32 kind = 0;
    if (!CanOpenArchive(sArcFile, &kind, false))
        return false;
    // Inside the caller's window at 0.6 of its size, centred on it.
    fArcMain* window = fArcMain::Open(m_setup, fParent);
    cArchiveSession& session = window->Session();
    session.archive = sArcFile;
    session.folder = sArcDir;
    session.kind = kind;
    session.tempFolder = m_setup.tempFolder;
    // Busy and shown while the listing is read: closing the window meanwhile clears busy again.
    window->show();
    window->raise();
    window->FillControl(QStringLiteral("\\"));
    return true;
}

void cBrivoPack::SetTempDir(const QString& sTempDir)
{
    // No short names on Linux. Hidden and read-only are left alone: a read-only folder would
    // stop the extractions and list files that are made in it.
    const QString folder = mmFile::AddTrailingSeparator(sTempDir);
    m_setup.tempFolder = folder;
    QDir().mkpath(folder);
}
