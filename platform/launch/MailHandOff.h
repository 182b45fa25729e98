#pragma once

#include <QObject>
#include <QStringList>

class QProcess;

namespace platform {

enum class MailResult {
    Composed,       // the mail program took the message with its attachments
    BlankMessage,   // the mail program opened an empty message ("mailto:")
    NoMailProgram,  // neither hand-off worked
};

// Hands a new message to the user's mail program (xdg-email) and falls back to an empty message
// through "mailto:" (xdg-open) when that fails. Nothing waits: the outcome arrives as finished().
class MailHandOff : public QObject {
    Q_OBJECT

public:
    // scratchFolder: where attachments whose paths the mail tools would garble are given clean names.
    explicit MailHandOff(const QString& scratchFolder, QObject* parent = nullptr);

    // A message with the files attached in this order; without files, the empty message.
    void send(const QString& subject, const QString& body, const QStringList& files);
    void sendBlank();

    // The path to hand over for a file: the file itself when every tool on the way carries its
    // path unchanged, else a link or copy under a clean name in a new folder of the scratch folder.
    // Empty when no such path could be made.
    static QString CleanAttachmentPath(const QString& file, const QString& scratchFolder);

signals:
    void finished(platform::MailResult result);

private:
    // Starts a program; onExit gets true when it ran and exited with status 0.
    void run(const QString& program, const QStringList& arguments, void (MailHandOff::*onExit)(bool));
    void composeEnded(bool ok);
    void blankEnded(bool ok);

    QString m_scratchFolder;
};

} // namespace platform
