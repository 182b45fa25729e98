#pragma once

// The codes of the common::Error an archiver operation ends with. The libraries' own return codes
// (0x8000 on, see arcerr) pass through as they are; the zip library's results and what the
// engines themselves find wrong have codes of their own here. The windows make the texts.
namespace ArcError {
// The zip library's result n comes as ZipResult + n.
constexpr int ZipResult = 0x10000;
constexpr int ZipUnknownCommand = 0x20001;
constexpr int ZipBadLevel = 0x20002;
constexpr int ZipMissing = 0x20003;   // InfoZip32 cannot be loaded
constexpr int ZipBusy = 0x20004;      // another ZIP run has the library
constexpr int CannotList = 0x20010;   // detail: the archive that could not be listed
constexpr int AceUnknownMethod = 0x20020;
constexpr int AceFailed = 0x20021;    // detail: the library's code, the method and the member
constexpr int NothingToDo = 0x20030;  // an empty list: nothing was run, nothing to tell
} // namespace ArcError
