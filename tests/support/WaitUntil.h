#pragma once

#include <functional>

namespace duopane::test {

// Runs the event loop until the condition holds, or gives up after timeoutMs; the condition's value.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 60000);

} // namespace duopane::test
