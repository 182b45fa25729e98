// Control-connection bytes from a server: framing into lines, the control channel's report of
// each reply, the reply table, the passive and size readers. Lines stay bounded however long the
// server talks.
#include "ftp/engine/FtpCommandOperation.h"
#include "ftp/engine/FtpControlChannel.h"
#include "ftp/engine/FtpReplyReader.h"
#include "ftp/engine/mFTPMain.h"

#include <QCoreApplication>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    static FtpControlChannel engine;
    static const QMetaObject::Connection table = QObject::connect(&engine, &FtpControlChannel::Replied, [](const FtpReply& reply) {
        FtpCommandOperation::OutcomeOf(reply);
        FtpCommandOperation::OutcomeOf(reply, true);
    });

    FtpReplyReader reader;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    // Odd chunk sizes hit the buffer edges.
    for (qsizetype at = 0; at < bytes.size(); at += 7) {
        reader.feed(bytes.mid(at, 7), [](const QByteArray& line) {
            if (line.size() > FtpReplyReader::kMaxLine + 1)
                __builtin_trap();
            const QString text = QString::fromUtf8(line);
            engine.HandleReply(text);
            const mFTPMain::PassiveAddress address = mFTPMain::ParsePassiveReply(text);
            if (address.valid && address.host.count(QLatin1Char('.')) != 3)
                __builtin_trap();
            mFTPMain::ParseAnnouncedSize(text);
            mFTPMain::ParseExtendedPassiveReply(text);
        });
    }
    if (reader.pending() > FtpReplyReader::kMaxLine)
        __builtin_trap();
    return 0;
}
