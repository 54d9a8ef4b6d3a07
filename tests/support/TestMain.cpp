// The main of the test programs that need nothing set up before their tests.
#include "tests/support/SkipGuard.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    TestSupport::InstallSkipGuard();
    return RUN_ALL_TESTS();
}
