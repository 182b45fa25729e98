/*
 * Entry object of the FTP library, working through the shared ftpSettings store. Construction
 * writes default settings, and the connect calls open an fFTPMain window and set WindowOpen.
 * FTPConnectEx can also fill the host, user, folder, port and protocol from an address and log on
 * at once. Because the settings are shared, each call here changes what later windows and
 * connections read.
 */
#include "ftp/cBrivoFTP.h"

#include "common/mmFile.h"
#include "ftp/FtpAccountFields.h"
#include "ftp/FtpSettings.h"
#include "ftp/engine/mFTPMain.h"
#include "ftp/fFTPMain.h"
#include "ftp/fFTPSites.h"

#include <QDir>
#include <QFile>
#include <QWidget>

cBrivoFTP::cBrivoFTP()
{
    FtpSettings& settings = ftpSettings();
    // Each construction overwrites earlier values with the defaults: 30 seconds of waiting before
    // the user is asked, port 21, and the system temp folder with a trailing separator.
    settings.WaitTime = 30;
    settings.RemotePort = 21;
    settings.FtpTempFolder = mmFile::AddTrailingSeparator(QDir::tempPath());
}

cBrivoFTP::~cBrivoFTP()
{
    // Every window of the library goes with the object; once, even if closing re-enters.
    if (m_unloading)
        return;
    m_unloading = true;
    fFTPMain::UnloadAll();
}

bool cBrivoFTP::IsBusy() const
{
    // Reads only the flag that the connect calls set.
    return ftpSettings().WindowOpen;
}

// The name and handle are only stored; the result is always an empty string.
QString cBrivoFTP::SetFont(const QString& sFontName, quint32 hFont)
{
    ftpSettings().FontName = sFontName;
    ftpSettings().FontHandle = hFont;
    return {};
}

void cBrivoFTP::Configure()
{
    fFTPSites sites;
    // The Connect button is hidden only while this modal session runs.
    sites.SetConnectVisible(false);
    sites.ShowModal();
    sites.SetConnectVisible(true);
}

void cBrivoFTP::FTPConnect()
{
    ftpSettings().WindowOpen = true;
    fFTPMain::Open(nullptr)->show();
}

void cBrivoFTP::FTPConnectEx(const QString& sURL, QWidget* fParent)
{
    fFTPMain* window = fFTPMain::Open(fParent);
    if (fParent) {
        // With a parent, the window takes 60% of the parent's size and is centred, e.g. a 1000x800
        // parent gives a 600x480 window at (200,160).
        window->resize(fParent->width() * 6 / 10, fParent->height() * 6 / 10);
        window->move((fParent->width() - window->width()) / 2, (fParent->height() - window->height()) / 2);
    }
    ftpSettings().WindowOpen = true;
    window->show();
    // An empty address only opens the window and leaves the settings as they were.
    if (sURL.isEmpty())
        return;
    const mFTPMain::FtpUrl url = mFTPMain::ParseFtpUrl(sURL);
    FtpSettings& settings = ftpSettings();
    settings.Host = url.host;
    settings.UserName = url.userName;
    // As ssh does, an SFTP address without a user logs on as the local one.
    if (url.protocol == FtpProtocol::Sftp && settings.UserName.isEmpty())
        settings.UserName = qEnvironmentVariable("USER");
    settings.Password = url.password;
    settings.RemoteFolder = url.remoteFolder;
    // An explicit port wins. Otherwise the port changes only when the address's protocol and
    // encryption have a different default than the current pair, so a custom port for the same
    // kind survives. This must run before Protocol and Encryption are overwritten below.
    if (url.port > 0)
        settings.RemotePort = url.port;
    else if (FtpAccountFields::DefaultPort(url.protocol, url.encryption)
             != FtpAccountFields::DefaultPort(settings.Protocol, settings.Encryption))
        settings.RemotePort = FtpAccountFields::DefaultPort(url.protocol, url.encryption);
    settings.Protocol = url.protocol;
    settings.Encryption = url.encryption;
    // Logs on at once with the settings just filled in.
    window->FTP_Connect(true);
}

void cBrivoFTP::SetTempDir(QString& sTempDir)
{
    // The path goes through ShortPath, gets a trailing separator and is created along with any
    // missing parents; a failed mkpath is not reported, and sTempDir itself is left unchanged.
    const QString folder = mmFile::AddTrailingSeparator(mmFile::ShortPath(sTempDir));
    ftpSettings().FtpTempFolder = folder;
    // Hidden and read-only have no meaning for a Linux folder; making it is all that is left.
    QDir().mkpath(folder);
}
