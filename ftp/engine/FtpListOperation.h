#pragma once

#include "ftp/engine/FtpOperation.h"
#include "ftp/engine/cFTPList.h"

#include <memory>

// Fetches one folder's listing into the cache: TYPE A, the LIST (from inside the folder when
// its name holds a blank), then a CWD into each link to learn whether it is a folder, and the
// CWD back to the current folder.
//
// A server that announced MLST is asked with MLSD, whose lines say sizes, UTC times and types
// exactly and always hold the hidden entries. A refused MLSD is followed by LIST, and a server
// that does not know MLSD, or whose LIST did what its MLSD would not, is not asked with it again.
// Hidden entries are asked for with "LIST -a" (plain LIST hides them on many Unix servers); a
// server that refuses the option, or lists nothing for it, is asked again with plain LIST.
class FtpListOperation : public FtpOperation {
public:
    // Shown: what the window shows, hidden entries as the connection's option says. Whole:
    // every entry, for work on whole folders (delete, download), whatever the window shows.
    enum class Scope { Shown, Whole };

    FtpListOperation(FtpOperationHost& session, const QString& key, Scope scope = Scope::Shown);

    void Start() override;
    void Reply(const FtpReply& reply) override;
    void SubOperationDone(CommandState outcome) override;
    void Abandoned(CommandState outcome) override;

private:
    enum class State { Type, ChangeIn, Listing, ChangeBack, Links, Return };

    void startListing();
    void pushList(bool withOptions);
    // MLSD was refused: the listing is asked for with LIST.
    bool mlsdRefused(CommandState outcome);
    // The LIST with the option failed for a reason the plain one may not have.
    bool optionRefused(CommandState outcome) const;
    bool refusedByServer() const;
    void afterListing();
    void listed();
    void nextLink();
    void sendReturn(State state);
    void end(CommandState outcome);

    QString m_key;
    bool m_hidden = false;
    bool m_shown = true;
    bool m_withOptions = false;
    bool m_optionsRefused = false;
    bool m_mlsd = false;
    bool m_mlsdRefused = false;
    common::Error m_errorBefore;
    QByteArray m_text;
    State m_state = State::Type;
    bool m_fromInside = false;
    CommandState m_listed = CommandState::Pending;
    std::unique_ptr<cFTPList> m_list;
    int m_link = -1;
    bool m_triedLinks = false;
};
