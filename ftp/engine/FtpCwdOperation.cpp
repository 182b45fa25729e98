/*
 * Sends CWD with the folder's trailing slash stripped, but records the folder as given as current
 * once the server agrees.
 */
#include "ftp/engine/FtpCwdOperation.h"

#include "ftp/engine/FtpOperationHost.h"
#include "ftp/engine/mFTPMain.h"

FtpCwdOperation::FtpCwdOperation(FtpOperationHost& session, const QString& folder)
    : FtpCommandOperation(session, QStringLiteral("CWD ") + mFTPMain::StripTrailingSlash(folder))
    , m_folder(folder)
{
}

void FtpCwdOperation::succeeded()
{
    m_session.SetCurrentFolder(m_folder);
}
