// updatectl status, black box: the real program on a definition file against
// nginx; its requests (one a product type), statuses, output and exit codes.
#include "tests/integration/updatectl/StatusCases.h"
#include "tests/integration/updatectl/UpdatectlFixture.h"

#include <gtest/gtest.h>

using namespace UpdatectlTests;

class StatusTest : public UpdatectlFixture, public ::testing::WithParamInterface<StatusCase>
{
};

TEST_P(StatusTest, RequestsExitCodeAndOutput)
{
    const ScanSite files = {mHome.Path() / "status", [](const boost::filesystem::path& inPath) { return inPath.string(); },
                            {}, [this](const Arguments& inArguments) { return Run(inArguments); }};
    RunStatusCase(GetParam(), {files, &UpdatectlFixture::Put, sNginx->HttpUrl(""),
                               [](std::size_t inAtLeast) { return sNginx->Requests(inAtLeast); }});
}

INSTANTIATE_TEST_SUITE_P(Cases, StatusTest, ::testing::ValuesIn(StatusCases()),
                         [](const auto& inInfo) { return std::string(inInfo.param.name); });
