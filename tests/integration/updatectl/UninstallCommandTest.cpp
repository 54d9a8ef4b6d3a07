// updatectl uninstall, black box: the real program on a definition file whose
// uninstaller is a program that records its arguments and exits with the
// case's code.
#include "tests/integration/updatectl/UninstallCases.h"
#include "tests/integration/updatectl/UpdatectlFixture.h"
#include "tests/support/TestPaths.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

namespace fs = boost::filesystem;
using namespace UpdatectlTests;

class UninstallTest : public UpdatectlFixture, public ::testing::WithParamInterface<UninstallCase>
{
};

TEST_P(UninstallTest, UninstallerRunExitCodeAndOutput)
{
    const fs::path record = mHome.Path() / "argv.txt";
    const ScanSite files = {mHome.Path() / "uninstall", [](const fs::path& inPath) { return inPath.string(); }, {},
                            {}};
    const UninstallSite site = {
        files, [](const fs::path& inPath) { fs::copy_file(TestPaths::ArgvRecorder(), inPath); },
        [this, record](const Arguments& inArguments, int inExitCode) {
            return Run(inArguments,
                       {{"ARGV_RECORD_FILE", record.string()}, {"ARGV_RECORD_EXIT", std::to_string(inExitCode)}});
        },
        [record] { return fs::exists(record) ? std::vector<Lines>{TestSupport::ReadLines(record)} : std::vector<Lines>(); }};
    RunUninstallCase(GetParam(), site);
}

INSTANTIATE_TEST_SUITE_P(Cases, UninstallTest, ::testing::ValuesIn(UninstallCases()),
                         [](const auto& inInfo) { return std::string(inInfo.param.name); });
