/*
 * Builds, validates and walks the byte layout of item ID lists declared in the header. Each item
 * starts with a little-endian 16-bit size that counts its two size bytes, its kind byte and its
 * data, and every list ends with two zero bytes. Every method below finds the items by following
 * these size fields from offset 0, so each list that is built must keep the sizes exact and end
 * with the terminator.
 */
#include "platform/shell/ItemIdList.h"

#include <QHashFunctions>

namespace platform {
namespace {

// Lists are built for every change the file system reports: each in one allocation.
void appendItem(QByteArray& bytes, ItemKind kind, QByteArrayView data)
{
    // For example, an Entry with the data "abc" has the size 6 and is stored as 06 00 'F' 'a' 'b'
    // 'c'.
    const int size = 3 + int(data.size());
    bytes += char(size & 0xFF);
    bytes += char(size >> 8);
    bytes += char(kind);
    bytes += data;
}

const QByteArray terminator(2, '\0');

} // namespace

ItemIdList ItemIdList::desktop()
{
    return ItemIdList(terminator);
}

ItemIdList ItemIdList::fromItem(ItemKind kind, const QByteArray& data)
{
    // The limit keeps 3 + size within 16 bits; longer data gives a null list.
    if (data.size() > 0xFFFF - 3)
        return {};
    QByteArray bytes;
    // The extra 5 bytes are the 3-byte item header and the 2-byte terminator.
    bytes.reserve(data.size() + 5);
    appendItem(bytes, kind, data);
    bytes += terminator;
    return ItemIdList(std::move(bytes));
}

ItemIdList ItemIdList::fromBytes(const QByteArray& bytes)
{
    int offset = 0;
    while (true) {
        const int size = sizeAt(bytes, offset);
        // This check comes before the size is used because sizeAt gives 0 past the end, which
        // would otherwise be taken for the terminator; empty input ends here as null.
        if (offset + 2 > bytes.size())
            return {};
        if (size == 0)
            return offset + 2 == bytes.size() ? ItemIdList(bytes) : ItemIdList();
        // A size below 3 would never move the offset past the header and could loop forever; a
        // size running past the end means the input is cut short.
        if (size < 3 || offset + size > bytes.size())
            return {};
        offset += size;
    }
}

QList<int> ItemIdList::offsets() const
{
    QList<int> result;
    int offset = 0;
    // Null and desktop lists both give just [0], so count() is 0 for either.
    while (int size = sizeAt(m_bytes, offset)) {
        result.append(offset);
        offset += size;
    }
    result.append(offset);
    return result;
}

int ItemIdList::count() const
{
    return isNull() ? 0 : int(offsets().size()) - 1;
}

int ItemIdList::firstItemSize() const
{
    return sizeAt(m_bytes, 0);
}

QList<ItemIdList::Item> ItemIdList::items() const
{
    QList<Item> result;
    forEachItem([&](ItemKind kind, QByteArrayView data) {
        result.append({kind, data.toByteArray()});
        return true;
    });
    return result;
}

ItemIdList::Item ItemIdList::item(int index) const
{
    const QList<int> at = offsets();
    // An index out of range gives an Entry with empty data, not a null result.
    if (index < 0 || index >= at.size() - 1)
        return {ItemKind::Entry, {}};
    const int offset = at[index];
    return {ItemKind(m_bytes[offset + 2]), m_bytes.mid(offset + 3, at[index + 1] - offset - 3)};
}

ItemIdList::Item ItemIdList::last() const
{
    int offset = 0;
    int lastAt = -1;
    while (int size = sizeAt(m_bytes, offset)) {
        lastAt = offset;
        offset += size;
    }
    if (lastAt < 0)
        return {ItemKind::Entry, {}};
    return {ItemKind(m_bytes[lastAt + 2]), m_bytes.mid(lastAt + 3, offset - lastAt - 3)};
}

ItemIdList ItemIdList::single(int n) const
{
    const QList<int> at = offsets();
    const int count = int(at.size()) - 1;
    if (isNull() || count == 0)
        return {};
    // With 3 items, n = 2 takes index 1, while n = -1 or n = 7 take index 2.
    const int index = (n < 1 || n > count) ? count - 1 : n - 1;
    return ItemIdList(m_bytes.mid(at[index], at[index + 1] - at[index]) + terminator);
}

ItemIdList ItemIdList::parent() const
{
    if (isNull() || isDesktop())
        return {};
    const QList<int> at = offsets();
    // at[size - 2] is where the last item starts, so a one-item list's parent is the desktop.
    return ItemIdList(m_bytes.left(at[at.size() - 2]) + terminator);
}

ItemIdList ItemIdList::appended(ItemKind kind, const QByteArray& data) const
{
    if (isNull() || data.size() > 0xFFFF - 3)
        return {};
    QByteArray bytes;
    bytes.reserve(m_bytes.size() + data.size() + 3);
    // Copies everything except the old terminator, which is written again after the new item.
    bytes.append(m_bytes.constData(), m_bytes.size() - 2);
    appendItem(bytes, kind, data);
    bytes += terminator;
    return ItemIdList(std::move(bytes));
}

ItemIdList ItemIdList::join(const ItemIdList& first, const ItemIdList& second)
{
    if (first.isNull())
        return second;
    if (second.isNull())
        return first;
    QByteArray bytes;
    bytes.reserve(first.m_bytes.size() + second.m_bytes.size() - 2);
    // The first list's terminator is dropped and the second's kept; joining with the desktop adds
    // no items.
    bytes.append(first.m_bytes.constData(), first.m_bytes.size() - 2);
    bytes += second.m_bytes;
    return ItemIdList(std::move(bytes));
}

bool ItemIdList::startsWith(const ItemIdList& prefix) const
{
    if (isNull() || prefix.isNull())
        return false;
    const QByteArray head = prefix.m_bytes.left(prefix.m_bytes.size() - 2);
    // A desktop prefix has an empty head, so it matches every non-null list.
    return m_bytes.startsWith(head) && offsets().contains(int(head.size()));
}

size_t qHash(const ItemIdList& list, size_t seed)
{
    // Hashes the same raw bytes that operator== compares, so equal lists always hash equally.
    return ::qHash(list.bytes(), seed);
}

} // namespace platform
