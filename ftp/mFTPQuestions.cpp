/*
 * Puts the FTP windows' questions into words and turns the pressed button into a bool or a
 * TransferAnswer. Every yes/no question goes through Boxara's Show, whose result is the index of
 * the pressed button counted from 0. The two private helpers hold that button mapping, so each
 * public function only builds its text and title. Typed answers come from platform::InputBox,
 * where a cancel becomes an empty string. NewName alone looks at the shown folder's list, to warn
 * when the typed name is already there.
 */
#include "ftp/mFTPQuestions.h"

#include "common/boxara/Boxara.h"
#include "ftp/engine/cFTPList.h"
#include "ftp/engine/mFTPMain.h"
#include "ftp/mFTPTexts.h"
#include "platform/prompt/Prompt.h"

#include <QStringList>

namespace mFTPQuestions {

namespace {

// Only "&Yes" consents; "&No" and a closed box do not.
bool yes(const QString& text, const QString& title)
{
    return Boxara::instance().Show(text, title, QStringLiteral("&Yes"), QStringLiteral("&No")) == 0;
}

// "&Resume" is the third button, so the first two keep their places where it is not offered.
TransferAnswer transferAnswer(const QString& question, const QString& list, const QString& title, bool canResume)
{
    Boxara& box = Boxara::instance();
    // With only two buttons, any index other than 0 gives No.
    if (!canResume)
        return box.Show(question + list, title, QStringLiteral("&Yes"), QStringLiteral("&No")) == 0 ? TransferAnswer::Yes
                                                                                                   : TransferAnswer::No;
    // Any index other than 0 or 2, such as 1 for "&No", falls to default and gives No.
    switch (box.Show(question + list, title, QStringLiteral("&Yes"), QStringLiteral("&No"), QStringLiteral("&Resume"))) {
    case 0: return TransferAnswer::Yes;
    case 2: return TransferAnswer::Resume;
    default: return TransferAnswer::No;
    }
}

bool isListed(const cFTPList* shown, const QString& name)
{
    // A null list counts as an empty folder: the shown check ends the loop before FileNumb or
    // FileName is ever called.
    for (int i = 0; shown && i < shown->FileNumb(); ++i) {
        // Names must match exactly, case included.
        if (shown->FileName(i) == name)
            return true;
    }
    return false;
}

} // namespace

QString NewFolderName()
{
    return platform::InputBox(QStringLiteral("New folder:"), QStringLiteral("Make folder on the server")).value_or(QString());
}

QString NewName(const QString& oldName, const cFTPList* shown)
{
    // On cancel the answer is empty; an empty name normally fails the checks below and comes back
    // empty, which the caller reads as no rename.
    const QString answer = platform::InputBox(QStringLiteral("Type new name:"), QStringLiteral("Rename"), oldName).value_or(QString());
    // The typed name and the old name are compared only after StripTrailingSlash on both.
    const QString name = mFTPMain::StripTrailingSlash(answer);
    // Keeping the same name, or a name the shown folder does not list, needs no question.
    if (name == mFTPMain::StripTrailingSlash(oldName) || !isListed(shown, name))
        return answer;
    // Most servers replace an existing entry on RNTO without a word.
    if (!yes(QStringLiteral("'%1' already exists.\r\nReplace it ?").arg(name), QStringLiteral("Rename")))
        return {};
    // The answer goes back as typed, not stripped, so a trailing slash the user entered is kept.
    return answer;
}

bool ConfirmDelete(int count)
{
    return yes(QStringLiteral("Delete selected %1 files and folders ? ").arg(count), QStringLiteral("Deleting..."));
}

bool WaitLonger(int seconds, FtpProtocol protocol)
{
    // Only this advice line differs between SFTP and FTP; the question around it is the same.
    const QString advice = protocol == FtpProtocol::Sftp ? QStringLiteral("If your SFTP command does not work, check the connection !\r\n")
                                                         : QStringLiteral("If your FTP command does not work, switch passive mode !\r\n");
    return yes(QStringLiteral("Wait too long (%1 seconds) !\r\n").arg(seconds) + advice
                   + QStringLiteral("Do you want to wait the server response ?\r\n"),
               QStringLiteral("Duopane"));
}

bool RetryLogOn(const QString& host, const QString& lastCommand)
{
    // The last command passes through MaskPassword before it is shown, as log lines do.
    return yes(QStringLiteral("Log on failed to '%1'.\r\nLast command was '%2'.\r\nTry again ? \r\n")
                   .arg(host, mFTPMain::MaskPassword(lastCommand)),
               QStringLiteral("Duopane"));
}

bool ConfirmStop(FtpProtocol protocol)
{
    return yes(QStringLiteral("Stop %1 uploading/downloading commands ?").arg(mFTPTexts::ProtocolName(protocol)),
               QStringLiteral("Duopane"));
}

TransferAnswer ConfirmUpload(int count, bool canResume)
{
    // The list part is empty, so the box shows only the question and its count.
    return transferAnswer(QStringLiteral("Upload %1 files and folders ?\r\nIf files already exist, they will be overwritten.").arg(count),
                          {}, QStringLiteral("Uploading..."), canResume);
}

TransferAnswer ConfirmDownload(const QString& listContent, const QString& targetFolder, bool canResume)
{
    // Each file line's size follows its last "?"; names may hold "?" themselves.
    QStringList lines = listContent.split(QStringLiteral("\r\n"));
    for (QString& line : lines) {
        // For example, "a?b.txt?1024" becomes "a?b.txt  size=1024", because only the last "?" is
        // replaced; a line with no "?" is left unchanged.
        const qsizetype mark = line.lastIndexOf(QLatin1Char('?'));
        if (mark >= 0)
            line.replace(mark, 1, QStringLiteral("  size="));
    }
    // The listed files follow the question after a blank line.
    return transferAnswer(QStringLiteral("Download following files and folders ?\r\n"
                                         "Into: %1\r\n"
                                         "If files already exist, they will be overwritten.").arg(targetFolder),
                          QStringLiteral("\r\n\r\n") + lines.join(QStringLiteral("\r\n")), QStringLiteral("Downloading..."),
                          canResume);
}

bool TransferFromStart(bool download, const QString& name)
{
    const QString verb = download ? QStringLiteral("Download") : QStringLiteral("Upload");
    // %1 takes the file name and %2 the verb, "Download" or "Upload".
    return yes(QStringLiteral("The server cannot resume '%1' where it stopped.\r\n%2 the whole file again ?").arg(name, verb),
               download ? QStringLiteral("Downloading...") : QStringLiteral("Uploading..."));
}

bool OpenWithTextEditor()
{
    return yes(QStringLiteral("Can not find any associated executable file.\r\nOpen with 'NOTEPAD' ?"),
               QStringLiteral("No Association"));
}

} // namespace mFTPQuestions
