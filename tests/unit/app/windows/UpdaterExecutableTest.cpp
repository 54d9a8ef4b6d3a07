// The version resource and the manifest of the built updater.exe, as our own
// PE reader and as Windows itself (GetFileVersionInfoW, activation contexts)
// read them.
#include "platform/PeVersionReader.h"

#include "tests/support/ChildProcess.h"
#include "tests/support/PeImage.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>

using Corvane::Platform::FixedFileVersion;
using Corvane::Platform::PeVersionReader;

namespace {

// The dump's "name=value" lines.
std::map<std::string, std::string> DumpOf(const std::string& inFile)
{
    const TestSupport::ChildResult result = TestSupport::RunProgram({TestPaths::VersionInfoDump(), inFile});
    EXPECT_EQ(result.exitCode, 0) << result.output;
    std::map<std::string, std::string> values;
    std::istringstream lines(result.output);
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::size_t equals = line.find('=');
        if (equals != std::string::npos) values[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return values;
}

} // namespace

TEST(UpdaterExecutable, OurPeReaderFindsTheProjectVersion)
{
    std::ifstream image(TestPaths::Updater(), std::ios::binary);
    ASSERT_TRUE(image) << TestPaths::Updater();
    FixedFileVersion version;
    ASSERT_TRUE(PeVersionReader(image).ReadFixedFileVersion(version));
    EXPECT_EQ(TestSupport::DottedVersion(version), UPDATER_VERSION);
}

TEST(UpdaterExecutable, WindowsReadsTheVersionResourceAndTheManifest)
{
    const std::map<std::string, std::string> expected = {
        {"fixed-file", UPDATER_VERSION},
        {"fixed-product", UPDATER_VERSION},
        {"string:FileVersion", UPDATER_VERSION},
        {"string:ProductVersion", UPDATER_VERSION},
        {"string:FileDescription", "Updater"},
        {"string:OriginalFilename", "updater.exe"},
        {"activation", "ok"},
        {"run-level", "as-invoker"},
        {"compatibility-entries", "4"},
        {"setting:dpiAware", "true/pm"},
        {"setting:dpiAwareness", "PerMonitorV2, PerMonitor"},
        {"setting:longPathAware", "true"}};
    const std::map<std::string, std::string> dump = DumpOf(TestPaths::Updater());
    for (const auto& [name, value] : expected) {
        const auto found = dump.find(name);
        EXPECT_TRUE(found != dump.end() && found->second == value)
            << name << ": expected '" << value << "', read '" << (found == dump.end() ? "(none)" : found->second) << "'";
    }
}
