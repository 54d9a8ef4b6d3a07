// The TLS context is set up once per process, so trust and the temporary
// folder are arranged here, before any test runs.
#include "tests/integration/network/NetworkTestEnvironment.h"

#include "common/SSLContextInitializer.h"
#include "tests/support/NginxServer.h"
#include "tests/support/SkipGuard.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {
std::unique_ptr<TestSupport::TempDir> gTempFolder;
std::unique_ptr<Corvane::Poco::SSLContextInitializer> gInitializer;
} // namespace


std::size_t gEntriesAfterSetUp = 0;

std::size_t EntriesInTempFolderAfterSetUp()
{
    return gEntriesAfterSetUp;
}

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    TestSupport::InstallSkipGuard();
    if (::testing::GTEST_FLAG(list_tests)) {
        return RUN_ALL_TESTS(); // ctest asking which tests there are: nothing to set up
    }
    const TestSupport::ScopedEnvironment noLog("UPDATER_LOG", nullptr);
    const std::string caFile = (TestSupport::TestCertificates() / "ca.pem").string();
    const TestSupport::ScopedEnvironment trust("SSL_CERT_FILE", caFile.c_str());
    gTempFolder = std::make_unique<TestSupport::TempDir>();
    const std::string temp = gTempFolder->Path().string();
    // The temporary folder on Linux, and on Windows.
    const TestSupport::ScopedEnvironment tmpDir("TMPDIR", temp.c_str());
    const TestSupport::ScopedEnvironment tmp("TMP", temp.c_str());
    const TestSupport::ScopedEnvironment tempVariable("TEMP", temp.c_str());
    gInitializer = std::make_unique<Corvane::Poco::SSLContextInitializer>();
    Corvane::Poco::SSLContextInitializer::WaitUntilReady();
    gEntriesAfterSetUp = EntriesIn(gTempFolder->Path());
    const int result = RUN_ALL_TESTS();
    gInitializer.reset();
    gTempFolder.reset();
    return result;
}
