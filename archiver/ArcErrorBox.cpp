/*
 * Turns an archiver error into the text and title of a warning box, and shows that box for a
 * failed status. MessageFor first catches codes that carry a zip library result, then the
 * archiver's own codes, and gives anything else the driver's text under the caller's title. An
 * empty text means no box.
 */
#include "archiver/ArcErrorBox.h"

#include "archiver/engine/ArcError.h"
#include "archiver/engine/cArchiverDriver.h"
#include "archiver/engine/mZip.h"
#include "platform/archivers/ArchiverApi.h"
#include "platform/prompt/SystemMessageBox.h"

namespace ArcErrorBox {

namespace {

const QString ZipTitle = QStringLiteral("Zip Message");
const QString AceTitle = QStringLiteral("ACE Message");

} // namespace

Message MessageFor(const common::Error& error, const QString& title)
{
    const int code = error.code;
    // Codes strictly between ZipResult and ZipResult + 0x100 carry a zip library result as an
    // offset: ZipResult + 5 gives mZip::ErrorText(5), while ZipResult itself falls through to the
    // switch.
    if (code > ArcError::ZipResult && code < ArcError::ZipResult + 0x100)
        return {mZip::ErrorText(code - ArcError::ZipResult), QStringLiteral("Compression Error")};
    switch (code) {
    case arcerr::Ok:
    case arcerr::UserCancel:
    case ArcError::NothingToDo:
        return {};
    case ArcError::ZipUnknownCommand: return {QStringLiteral("Unknown command"), ZipTitle};
    case ArcError::ZipBadLevel: return {QStringLiteral("Compression Level Error"), ZipTitle};
    case ArcError::ZipMissing: return {QStringLiteral("InfoZip32.dll can not be loaded."), ZipTitle};
    case ArcError::ZipBusy:
        return {QStringLiteral("Another archive is being compressed. Try again when it is done."), ZipTitle};
    case ArcError::CannotList:
        return {QStringLiteral("Can not open '") + error.detail + QStringLiteral("' (corrupted archive) !"), title};
    case ArcError::AceUnknownMethod: return {QStringLiteral("Unknown compression method !"), AceTitle};
    case ArcError::AceFailed: return {error.detail, AceTitle};
    default:
        return {cArchiverDriver::ErrorText(code), title};
    }
}

void Show(const common::Status& status, const QString& title)
{
    if (status)
        return;
    const Message message = MessageFor(status.error(), title);
    // A code that MessageFor maps to an empty text, such as a user cancel, shows no box.
    if (!message.text.isEmpty())
        platform::SystemMessageBox(message.text, message.title, platform::MB_OK | platform::MB_ICONWARNING);
}

} // namespace ArcErrorBox
