#pragma once

#include "ftp/engine/FtpTypes.h"

#include <QString>

class cFTPList;

// The questions of the FTP windows, asked through the prompt service before an operation starts
// or when the engine reports that it needs an answer. Never asked from inside the engine.
namespace mFTPQuestions {

// "New folder:"; empty when cancelled.
QString NewFolderName();
// "Type new name:" for a renamed entry; when the name is listed in the shown folder already,
// whether to replace it. Empty means no rename.
QString NewName(const QString& oldName, const cFTPList* shown);
bool ConfirmDelete(int count);
// "Wait too long": 0 wait on, 1 give up; a closed question gives up too. SFTP has no passive
// mode to suggest.
bool WaitLonger(int seconds, FtpProtocol protocol = FtpProtocol::Ftp);
bool RetryLogOn(const QString& host, const QString& lastCommand);
bool ConfirmStop(FtpProtocol protocol = FtpProtocol::Ftp);
// The transfer questions' answers; Resume is offered only where the connection can resume.
enum class TransferAnswer { No, Yes, Resume };
TransferAnswer ConfirmUpload(int count, bool canResume);
// The content of a transfer-list file, shown with its sizes, and the local folder it goes to.
TransferAnswer ConfirmDownload(const QString& listContent, const QString& targetFolder, bool canResume);
// The server refused to go on where a resumed file stopped: whether the whole file goes again.
bool TransferFromStart(bool download, const QString& name);
bool OpenWithTextEditor();

} // namespace mFTPQuestions
