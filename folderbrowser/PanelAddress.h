#pragma once

#include <QString>
#include <QStringList>

// Small address rules of the panel.
namespace panel {

// A web page's address: http:// or https:// (pages are https nowadays, and must be treated alike).
bool IsWebAddress(const QString& text);
// "12 KB", "3 BYTES", "1.5 MB": a number, one blank and a size unit, as the folder view reports.
bool IsSizeText(const QString& upperText);
// The parent of an FTP address or a UNC text: the address without its last part, no separator
// at the end ("ftp://host/a/b/" gives "ftp://host/a"; "ftp://host/" gives "ftp://").
QString FtpParent(const QString& address);
// Two texts naming the same folder path, whatever their trailing separators, "." and "//".
bool SamePath(const QString& a, const QString& b);

// What the file system says about an address, asked in one go: in place, or off the window's
// thread for a share that may hang (MountTable.h).
struct AddressFacts {
    bool folder = false;
    bool file = false;
    bool parentIsFolder = false;
    QString shortcutTarget;   // of an Internet shortcut (".url") file
};
AddressFacts FactsOf(const QString& address);
// The nearest folder at or above a path that is still there; the home folder when none is.
QString NearestFolder(const QString& path);

} // namespace panel
