// The TLS context is set up once per process, so trust and the temporary
// folder are arranged here, before any test runs.
#include "tests/integration/network/NetworkTestEnvironment.h"

#include "common/SSLContextInitializer.h"
#include "tests/support/NginxServer.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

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
    unsetenv("UPDATER_LOG");
    const std::string caFile = (TestSupport::TestCertificates() / "ca.pem").string();
    setenv("SSL_CERT_FILE", caFile.c_str(), 1);
    gTempFolder = std::make_unique<TestSupport::TempDir>();
    setenv("TMPDIR", gTempFolder->Path().c_str(), 1);
    gInitializer = std::make_unique<Corvane::Poco::SSLContextInitializer>();
    Corvane::Poco::SSLContextInitializer::WaitUntilReady();
    gEntriesAfterSetUp = EntriesIn(gTempFolder->Path());
    const int result = RUN_ALL_TESTS();
    gInitializer.reset();
    gTempFolder.reset();
    return result;
}
