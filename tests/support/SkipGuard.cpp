#include "tests/support/SkipGuard.h"

#include "tests/support/Capability.h"

#include <gtest/gtest.h>

namespace TestSupport {

namespace {

bool SuiteSetUpFailed()
{
    const ::testing::TestSuite* suite = ::testing::UnitTest::GetInstance()->current_test_suite();
    return suite != nullptr && suite->ad_hoc_test_result().Failed();
}

// A failure added when a skipped test ends lands in its result, which then
// counts as failed; the result printer, which hears of the end after, says so.
class SkipGuardListener : public ::testing::EmptyTestEventListener
{
    void OnTestEnd(const ::testing::TestInfo& inTest) override
    {
        if (!inTest.result()->Skipped()) {
            return;
        }
        if (SuiteSetUpFailed()) {
            ADD_FAILURE_AT(inTest.file(), inTest.line()) << "not run: the test suite's set-up failed (above)";
        } else if (RunningUnderCi()) {
            ADD_FAILURE_AT(inTest.file(), inTest.line()) << "skipped under CI=true, where every test must run";
        }
    }
};

} // namespace

void InstallSkipGuard()
{
    // Listeners hear a test's end last one first: this one before the printer.
    ::testing::UnitTest::GetInstance()->listeners().Append(new SkipGuardListener);
}

} // namespace TestSupport
