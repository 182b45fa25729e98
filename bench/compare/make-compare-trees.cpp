// make-compare-trees LEFT RIGHT COUNT: two trees of COUNT empty files each for the comparator.
#include "tests/support/CompareTreePair.h"

#include <QString>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s LEFT RIGHT COUNT\n", argv[0]);
        return 2;
    }
    const bool made = duopane::test::CompareTreePair::Make(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]),
                                                           std::atoi(argv[3]));
    return made ? 0 : 1;
}
