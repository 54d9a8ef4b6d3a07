/*
 * Starts one nginx per test suite and runs updatectl programs against it from a separate home
 * folder for each test. The served folder is shared through static members, so what one case puts
 * there remains for the next, while state and outputs go with the test. Run gives the program its
 * environment and Put adds served files while nginx is already running.
 */
#include "tests/integration/updatectl/UpdatectlFixture.h"

#include <boost/filesystem/operations.hpp>

namespace fs = boost::filesystem;

namespace UpdatectlTests {

std::unique_ptr<TestSupport::TempDir> UpdatectlFixture::sServed;
std::unique_ptr<TestSupport::NginxServer> UpdatectlFixture::sNginx;

void UpdatectlFixture::SetUpTestSuite()
{
    sServed = std::make_unique<TestSupport::TempDir>();
    TestSupport::NginxServer::Options options;
    options.certificates = TestSupport::TestCertificates();
    options.recordedHeaders = {"http_x_affinity"};
    sNginx = std::make_unique<TestSupport::NginxServer>(sServed->Path(), options);
}

void UpdatectlFixture::TearDownTestSuite()
{
    // The server goes before the folder it serves, so it never runs on a deleted root.
    sNginx.reset();
    sServed.reset();
}

CtlOutcome UpdatectlFixture::Run(const Arguments& inArguments, Environment inEnvironment,
                                 const std::string& inProgram, const WhileRunning& inWhileRunning) const
{
    // The test's own settings go in front of those the caller adds, such as the download folder or
    // the recorder's variables.
    inEnvironment.insert(inEnvironment.begin(), {{"XDG_STATE_HOME", (mHome.Path() / "state").string()},
                                                 {"HOME", mHome.Path().string()},
                                                 {"UPDATER_LOG", ""}});
    Arguments command = {inProgram};
    command.insert(command.end(), inArguments.begin(), inArguments.end());
    return RunCapturing(command, inEnvironment, mHome.Path(), inWhileRunning);
}

void UpdatectlFixture::Put(const std::string& inPath, const std::string& inContent)
{
    const fs::path path = sServed->Path() / inPath;
    fs::create_directories(path.parent_path());
    TestSupport::WriteFile(path, inContent);
}

CheckSite UpdatectlFixture::Site() const
{
    return {&UpdatectlFixture::Put, sNginx->HttpUrl(""),
            [this](const Arguments& inArguments) { return Run(inArguments); }};
}

} // namespace UpdatectlTests
