#pragma once

#include "ftp/engine/FtpOperation.h"

#include <QList>
#include <QStringList>

class cFTPList;

// Deletes files and whole folders of the current folder: each file by DELE, each folder listed
// (a sub-operation unless its listing is cached) and emptied, then the folders removed by RMD,
// deepest first. A step that fails does not stop the others; the outcome is Failed then.
class FtpDeleteTreeOperation : public FtpOperation {
public:
    // The selected entries of the listing shown, the current folder's.
    FtpDeleteTreeOperation(FtpOperationHost& session, const cFTPList& shown, const QList<int>& selected);

    void Start() override;
    void Reply(const FtpReply& reply) override;
    void SubOperationDone(CommandState outcome) override;

private:
    enum class State { Deleting, Listing, Removing };
    // Longer remote paths than a server's file system takes.
    static constexpr qsizetype kMaxPath = 4096;

    void next();
    void listHead();
    void takeListing(const QString& key);
    // An entry of the listing of folder key: a file to delete, or a folder to list and remove.
    void take(const cFTPList& list, const QString& key, int index);
    void removeNext();

    QString m_current;
    // Files by full path; folders as keys ending with "/".
    QStringList m_files;
    QStringList m_folders;
    QStringList m_removals;
    QString m_listing;
    State m_state = State::Deleting;
    bool m_failed = false;
};
