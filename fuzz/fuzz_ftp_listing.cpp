// Listing text from a server, in any shape, read as LIST lines and as MLSD lines: the parsers must
// take it without crashing and keep every entry's path inside what its fields say.
#include "ftp/engine/FtpMlsdParser.h"
#include "ftp/engine/cFTPList.h"
#include "ftp/engine/mFTPMain.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

static void checkEntries(cFTPList& list, bool mlsd)
{
    for (int i = 0; i < list.FileNumb(); ++i) {
        if (list.FileName(i).startsWith(QLatin1Char('.')))
            __builtin_trap();
        // An MLSD name is one entry of its folder.
        const QString name = list.FileName(i);
        if (mlsd && (name.contains(QLatin1Char('/')) || name == QLatin1String("..") || name.isEmpty()))
            __builtin_trap();
        if (list.IsLink(i))
            list.SetIsFolder(i, true);
        const QString path = list.Path(i);
        if (!path.startsWith(QLatin1Char('/')))
            __builtin_trap();
        mFTPMain::SizeFromText(list.FileSize(i));
        mFTPMain::IsSafeRelativePath(list.FileName(i));
        list.FileDate(i);
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    for (const bool mlsd : {false, true}) {
        QByteArray text = input;
        cFTPList list;
        list.SetFolder(QStringLiteral("/pub/x/"));
        if (mlsd)
            FtpMlsdParser::Parse(text, list);
        else
            list.SetFTPFileList(text);
        checkEntries(list, mlsd);
    }
    return 0;
}
