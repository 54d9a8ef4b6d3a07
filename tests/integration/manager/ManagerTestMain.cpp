// The TLS context is set up once per process (the first manager does it), so
// trust in the test authority and the shared data folder are arranged here,
// before any test runs.
#include "tests/support/NginxServer.h"
#include "tests/support/SkipGuard.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    TestSupport::InstallSkipGuard();
    unsetenv("UPDATER_LOG");
    const std::string caFile = (TestSupport::TestCertificates() / "ca.pem").string();
    setenv("SSL_CERT_FILE", caFile.c_str(), 1);
    const auto programData = std::make_unique<TestSupport::TempDir>();
    setenv("ProgramData", programData->Path().c_str(), 1);
    return RUN_ALL_TESTS();
}
