#pragma once

#include <QByteArray>

class cFTPList;

// The listing MLSD sends, one entry a line ("fact=value;fact=value; name"), read into the list the
// LIST parser fills. Facts are read whatever their case: type (file, dir, links as
// "OS.unix=slink:target" or "OS.unix=symlink"; the folder itself and its parent, cdir and pdir, are
// left out), size, modify (UTC, shown in local time as LIST times are), UNIX.mode (the attributes
// as "drwxr-xr-x") and perm (the attributes where no mode came); other facts are ignored. The name
// is all that follows the first blank, blanks, ";" and "=" included. A line that does not read as
// facts and a name is skipped, and so is a name that is no entry of this folder ("/" in it, ".",
// "..").
class FtpMlsdParser {
public:
    // Adds the entries of the listing's bytes to list, names beginning with "." only when it shows
    // hidden entries; the bytes are emptied, as the listing is handed over.
    static void Parse(QByteArray& listing, cFTPList& list);
};
