// The Linux updatectl programs against the suite's nginx (HTTP and HTTPS
// with the test certificates, recording the affinity header): each test has
// a folder of its own for outputs and the products' trust state. On the
// test's thread.
#pragma once

#include "tests/integration/updatectl/CheckCases.h"
#include "tests/integration/updatectl/CtlRun.h"
#include "tests/support/NginxServer.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace UpdatectlTests {

class UpdatectlFixture : public ::testing::Test
{
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();

    // Runs the program (by default the build's updatectl) with the test's own
    // state folder and no log settings of the caller's.
    CtlOutcome Run(const Arguments& inArguments, Environment inEnvironment = {},
                   const std::string& inProgram = TestPaths::Updatectl(),
                   const WhileRunning& inWhileRunning = {}) const;

    static void Put(const std::string& inPath, const std::string& inContent);
    CheckSite Site() const;

    static std::unique_ptr<TestSupport::TempDir> sServed;
    static std::unique_ptr<TestSupport::NginxServer> sNginx;
    TestSupport::TempDir mHome;
};

} // namespace UpdatectlTests
