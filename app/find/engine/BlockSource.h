#pragma once

#include <QtGlobal>

// Where the content search reads its bytes from: a file, or a member of an archive.
class BlockSource {
public:
    virtual ~BlockSource() = default;
    // Up to max bytes; 0 at the end, -1 on a failure (with errno set).
    virtual qint64 Read(char* to, qint64 max) = 0;
};
