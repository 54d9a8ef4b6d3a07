// updatectl scan, black box: the real program on definition files, version
// files, executables and a registry export (the POSIX registry's store).
#include "tests/integration/updatectl/ScanCases.h"
#include "tests/integration/updatectl/UpdatectlFixture.h"

#include <gtest/gtest.h>

using namespace UpdatectlTests;

class ScanTest : public UpdatectlFixture, public ::testing::WithParamInterface<ScanCase>
{
};

TEST_P(ScanTest, ExitCodeOutputAndErrorLine)
{
    const boost::filesystem::path folder = mHome.Path() / "scan";
    const boost::filesystem::path registry = folder / "registry";
    const ScanSite site = {folder, [](const boost::filesystem::path& inPath) { return inPath.string(); },
                           [](const boost::filesystem::path&) {},
                           [this, registry](const Arguments& inArguments) {
                               return Run(inArguments, {{"UPDATER_REGISTRY", registry.string()}});
                           }};
    RunScanCase(GetParam(), site);
}

INSTANTIATE_TEST_SUITE_P(Cases, ScanTest, ::testing::ValuesIn(ScanCases()),
                         [](const auto& inInfo) { return std::string(inInfo.param.name); });
