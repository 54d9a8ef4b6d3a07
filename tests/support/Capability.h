#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace TestSupport {

// True when the tests run under CI, where every capability a test needs is
// there (root, namespaces, /dev/full): a missing one is a failure, not a skip.
inline bool RunningUnderCi()
{
    const char* value = std::getenv("CI");
    return value != nullptr && std::strcmp(value, "true") == 0;
}

} // namespace TestSupport

// Skips the test when the machine lacks what it needs, with the reason; under
// CI (CI=true) the same reason fails it. Use at the top of a test body.
#define REQUIRE_CAPABILITY(inPresent, inReason)                                                  \
    do {                                                                                         \
        if (!(inPresent)) {                                                                      \
            if (TestSupport::RunningUnderCi()) {                                                 \
                FAIL() << "missing under CI: " << (inReason);                                    \
            }                                                                                    \
            GTEST_SKIP() << (inReason);                                                          \
        }                                                                                        \
    } while (false)
