#pragma once

#include "mail/engine/cMessage.h"

#include <QList>
#include <QSet>

#include <memory>

// The messages fetched so far, in the order they came, one row per message on a server: two
// messages with the same key (cMessage::Key) are two rows. Windows and the deletion list share
// the message objects, so marks set in one show in all.
class cMailList {
public:
    using Message = std::shared_ptr<cMessage>;

    int Count() const { return int(m_items.size()); }
    bool IsEmpty() const { return m_items.isEmpty(); }
    const QList<Message>& Items() const { return m_items; }
    // The first row with that key.
    Message Find(const QString& key) const;
    // A message object already in the list is not added again.
    void Add(const Message& message);
    void Remove(const QList<Message>& messages);
    void Clear();

    int UnreadCount() const;
    int SpamCount() const;

private:
    QList<Message> m_items;
    QSet<const cMessage*> m_members;
};
