/*
 * Keeps the fetched messages in arrival order in m_items, with m_members holding the same objects'
 * addresses so membership is tested by object identity rather than by key. Add, Remove and Clear
 * always change both containers together.
 */
#include "mail/engine/cMailList.h"

#include <algorithm>

cMailList::Message cMailList::Find(const QString& key) const
{
    // A linear scan, so the first match in arrival order wins; a key no row has gives a null
    // pointer.
    const auto it = std::find_if(m_items.cbegin(), m_items.cend(), [&key](const Message& m) { return m->Key() == key; });
    return it == m_items.cend() ? nullptr : *it;
}

void cMailList::Add(const Message& message)
{
    // This tests identity, not key: two different objects with equal keys both become rows.
    if (m_members.contains(message.get()))
        return;
    m_members.insert(message.get());
    m_items.append(message);
}

void cMailList::Remove(const QList<Message>& messages)
{
    QSet<const cMessage*> gone;
    for (const Message& m : messages) {
        // Only objects that were members count, so one removeIf pass then drops them all from the
        // ordered list.
        if (m_members.remove(m.get()))
            gone.insert(m.get());
    }
    if (!gone.isEmpty())
        m_items.removeIf([&gone](const Message& m) { return gone.contains(m.get()); });
}

void cMailList::Clear()
{
    m_items.clear();
    m_members.clear();
}

int cMailList::UnreadCount() const
{
    return int(std::count_if(m_items.cbegin(), m_items.cend(), [](const Message& m) { return !m->Read; }));
}

int cMailList::SpamCount() const
{
    return int(std::count_if(m_items.cbegin(), m_items.cend(), [](const Message& m) { return m->Spam; }));
}
