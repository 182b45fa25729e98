#pragma once

#include <QTemporaryDir>

namespace duopane::test {

// A temporary folder that goes with everything in it: QTemporaryDir alone leaves folders behind
// when a name in them is not UTF-8, and tests make such names on purpose.
class TempFolder : public QTemporaryDir {
public:
    using QTemporaryDir::QTemporaryDir;
    ~TempFolder();
};

} // namespace duopane::test
