#include "platform/ThreadId.h"
#include "platform/ThreadName.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

// Thread names as the system's thread lists show them (/proc/.../comm).

using namespace Corvane::Platform;

namespace {

std::string NameSeenBySystem(const char* inName)
{
    std::string seen;
    std::thread([&] {
        NameCurrentThread(inName);
        seen = TestSupport::ReadFile("/proc/self/task/" + std::to_string(CurrentThreadId()) + "/comm");
    }).join();
    return seen;
}

} // namespace

TEST(ThreadNameTest, NameIsShownAndLongNamesAreCutNotRefused)
{
    const struct {
        const char* name;
        const char* shown;
    } cases[] = {
        {"download", "download\n"},
        {"longer-than-fifteen", "longer-than-fif\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NameSeenBySystem(c.name), c.shown) << c.name;
    }
}
