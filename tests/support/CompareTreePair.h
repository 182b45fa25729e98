#pragma once

#include <QString>

namespace duopane::test {

// Two trees of empty files for the comparator, made quickly: count files on each side in folders
// of a thousand, every fourth one on one side only (under another name), every fourth one newer on
// the left, the rest identical. The comparator bench makes its trees with the same code.
struct CompareTreePair {
    // The files each list should get: missing on either side, newer on the left, identical.
    struct Expected {
        int missingEachWay = 0;
        int newerOnLeft = 0;
        int identical = 0;
    };

    // Both roots are made (emptied first). False when a file could not be made.
    static bool Make(const QString& left, const QString& right, int count);
    static Expected ExpectedFor(int count);
};

} // namespace duopane::test
