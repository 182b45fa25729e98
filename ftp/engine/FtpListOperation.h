#pragma once

#include "ftp/engine/FtpOperation.h"
#include "ftp/engine/cFTPList.h"

#include <memory>

// Fetches one folder's listing into the cache: TYPE A, the LIST (from inside the folder when
// its name holds a blank), then a CWD into each link to learn whether it is a folder, and the
// CWD back to the current folder.
class FtpListOperation : public FtpOperation {
public:
    FtpListOperation(FtpOperationHost& session, const QString& key);

    void Start() override;
    void Reply(const FtpReply& reply) override;
    void SubOperationDone(CommandState outcome) override;
    void Abandoned(CommandState outcome) override;

private:
    enum class State { Type, ChangeIn, Listing, ChangeBack, Links, Return };

    void startListing();
    void afterListing();
    void listed();
    void nextLink();
    void sendReturn(State state);
    void end(CommandState outcome);

    QString m_key;
    State m_state = State::Type;
    bool m_fromInside = false;
    CommandState m_listed = CommandState::Pending;
    std::unique_ptr<cFTPList> m_list;
    int m_link = -1;
    bool m_triedLinks = false;
};
