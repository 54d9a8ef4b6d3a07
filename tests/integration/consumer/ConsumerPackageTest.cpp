// The installed engine as a maker's product uses it: the package is
// installed into a fresh prefix, a project outside the tree is configured
// and built against it, and its check runs against nginx.
#include "tests/support/ChildProcess.h"
#include "tests/support/NginxServer.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"

#include <boost/filesystem/operations.hpp>
#include <boost/property_tree/ptree.hpp>
#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace fs = boost::filesystem;

class ConsumerPackageTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        sWork = std::make_unique<TestSupport::TempDir>();
        sBuilt = TestSupport::RunProgram({"/bin/bash", TestPaths::ConsumerBuildScript(), CMAKE_COMMAND_PATH, TestPaths::BuildDir(),
                                          sWork->Path().string(), CONSUMER_CXX_COMPILER, CONSUMER_BUILD_TYPE,
                                          CONSUMER_LINKER_FLAGS})
                     .exitCode;
        sSite = std::make_unique<TestSupport::TempDir>();
        sServer = std::make_unique<TestSupport::NginxServer>(sSite->Path(), TestSupport::NginxServer::Options{});
        const fs::path answer = sSite->Path() / "api/resources/soft/outside/windows/latest";
        fs::create_directories(answer.parent_path());
        TestSupport::WriteFile(answer, "{\"resources\": [{\"product_sku\": \"outside\", \"name\": \"Outside\", "
                                       "\"version\": \"2.0.0\", \"size\": 512, \"permalink\": "
                                       "\"http://example.test/outside.exe\", \"resources_site_link\": \"s\"}]}");
    }
    static void TearDownTestSuite()
    {
        sServer.reset();
        sSite.reset();
        sWork.reset();
    }

    static TestSupport::ChildResult Check(const std::string& inServer, const std::string& inInstalled)
    {
        const fs::path program = sWork->Path() / "build" / "consumer_check";
        return TestSupport::RunProgram({program.string(), inServer, "outside", inInstalled});
    }

    void SetUp() override { ASSERT_EQ(sBuilt, 0) << "installing the package or building the consumer failed"; }

    static std::unique_ptr<TestSupport::TempDir> sWork;
    static int sBuilt;
    static std::unique_ptr<TestSupport::TempDir> sSite;
    static std::unique_ptr<TestSupport::NginxServer> sServer;
};

std::unique_ptr<TestSupport::TempDir> ConsumerPackageTest::sWork;
int ConsumerPackageTest::sBuilt = -1;
std::unique_ptr<TestSupport::TempDir> ConsumerPackageTest::sSite;
std::unique_ptr<TestSupport::NginxServer> ConsumerPackageTest::sServer;

TEST_F(ConsumerPackageTest, TheInstalledPackageHoldsOnlyThePublicFaceOfTheEngine)
{
    const fs::path include = sWork->Path() / "prefix" / "include";
    EXPECT_TRUE(fs::exists(include / "Corvane" / "UpdateManager" / "CheckForUpdate.h"));
    EXPECT_FALSE(fs::exists(include / "updatemanager"));
    EXPECT_TRUE(fs::exists(sWork->Path() / "prefix" / CONSUMER_PACKAGE_DIR / "CorvaneUpdateManagerConfigVersion.cmake"));
}

TEST_F(ConsumerPackageTest, AProductBuiltOnThePackageAsksTheServer)
{
    const TestSupport::ChildResult newer = Check(sServer->HttpUrl(""), "1.0");
    EXPECT_EQ(newer.exitCode, 1);
    EXPECT_EQ(newer.output, "update 2.0.0 512 http://example.test/outside.exe\n");

    const TestSupport::ChildResult current = Check(sServer->HttpUrl(""), "2.0.0");
    EXPECT_EQ(current.exitCode, 0);
    EXPECT_EQ(current.output, "current 2.0.0\n");

    const TestSupport::ChildResult down = Check("http://127.0.0.1:" + std::to_string(TestSupport::FreePort("127.0.0.1")), "1.0");
    EXPECT_EQ(down.exitCode, 3);
    EXPECT_EQ(down.output, "error Could not connect to resources server.\n");
    EXPECT_EQ(sServer->Requests(2).size(), 2u);
}
