// updatectl update, black box: the real program on a definition file against
// nginx, installing with scripted installers; their runs, the output and
// exit codes.
#include "tests/integration/updatectl/UpdateCases.h"
#include "tests/integration/updatectl/UpdatectlFixture.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

using namespace UpdatectlTests;

class UpdateTest : public UpdatectlFixture, public ::testing::WithParamInterface<UpdateCase>
{
};

TEST_P(UpdateTest, InstallerRunsExitCodeAndOutput)
{
    const boost::filesystem::path downloads = mHome.Path() / "Downloads";
    boost::filesystem::create_directories(downloads);
    const ScanSite files = {mHome.Path() / "update", [](const boost::filesystem::path& inPath) { return inPath.string(); },
                            {}, [this, downloads](const Arguments& inArguments) {
                                return Run(inArguments, {{"XDG_DOWNLOAD_DIR", downloads.string()}});
                            }};
    RunUpdateCase(GetParam(), {files, &UpdatectlFixture::Put, sNginx->HttpUrl(""), downloads,
                               TestPaths::ScriptedInstaller()});
}

INSTANTIATE_TEST_SUITE_P(Cases, UpdateTest, ::testing::ValuesIn(UpdateCases()),
                         [](const auto& inInfo) { return std::string(inInfo.param.name); });
