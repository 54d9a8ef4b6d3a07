// A held script starts through its descriptor too: its interpreter reads the
// held bytes, not what is at the path by then.
#include "platform/HeldFile.h"
#include "platform/ProcessStart.h"

#include "tests/support/TempDir.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

namespace fs = boost::filesystem;
using namespace Corvane::Platform;

TEST(HeldScriptTest, TheInterpreterReadsTheHeldScript)
{
    TestSupport::TempDir dir;
    const fs::path script = dir.Path() / "setup.sh";
    TestSupport::WriteFile(script, "#!/bin/sh\nexit 3\n");
    HeldFile held;
    ASSERT_EQ(held.Open(script.string()), 0);
    TestSupport::WriteFile(dir.Path() / "other.sh", "#!/bin/sh\nexit 4\n");
    fs::rename(dir.Path() / "other.sh", script);

    const StartOutcome outcome = StartAndWait(held, {script.string()}, StartMode::AsCaller);
    EXPECT_EQ(outcome.failure, StartFailure::None) << outcome.systemCode << " " << outcome.message;
    EXPECT_EQ(outcome.exitCode, 3);
}
