#include "platform/archivers/kit/MemoryWatch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

using arckit::MemoryWatch;

namespace {

constexpr qint64 MiB = qint64(1) << 20;

// Memory a call "takes": fresh pages, touched so that they become resident.
std::unique_ptr<char[]> touched(qint64 bytes)
{
    auto block = std::make_unique<char[]>(std::size_t(bytes));
    std::memset(block.get(), 1, std::size_t(bytes));
    return block;
}

} // namespace

// A decoder fills its dictionary a little in each call while the caller writes out between the
// calls; short calls and pauses between them must not hide the growth from the watch.
TEST(MemoryWatch, GrowthSpreadOverManyShortCallsIsSeen)
{
    const struct {
        const char* what;
        std::chrono::microseconds pause;
    } cases[] = {{"calls back to back", std::chrono::microseconds(0)},
                 {"a pause after each call", std::chrono::microseconds(3000)},
                 {"a long pause after each call", std::chrono::microseconds(30000)}};
    for (const auto& c : cases) {
        MemoryWatch watch(16 * MiB);
        watch.restart();
        std::vector<std::unique_ptr<char[]>> kept;
        int calls = 0;
        while (!watch.exceeded() && calls < 64) {
            watch.enter();
            kept.push_back(touched(MiB));
            watch.leave();
            ++calls;
            std::this_thread::sleep_for(c.pause);
        }
        // 16 MiB are taken by the 16th call; a reading may come a millisecond of calls late.
        EXPECT_TRUE(watch.exceeded()) << c.what;
        EXPECT_LE(calls, 28) << c.what;
    }
}

// A listing grows between the calls; what the calls themselves take stays small.
TEST(MemoryWatch, WhatTheCallerBuildsBetweenCallsIsNotCounted)
{
    MemoryWatch watch(48 * MiB);
    std::vector<std::unique_ptr<char[]>> listing;
    for (int member = 0; member < 64; ++member) {
        watch.restart();
        watch.enter();
        watch.leave();
        listing.push_back(touched(2 * MiB));
        std::this_thread::sleep_for(std::chrono::milliseconds(member % 2 ? 25 : 0));
    }
    EXPECT_FALSE(watch.exceeded());
}
