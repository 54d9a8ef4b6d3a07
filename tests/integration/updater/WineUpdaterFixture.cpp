#include "tests/integration/updater/WineUpdaterFixture.h"

#include "platform/TextConversion.h"
#include "tests/support/Capability.h"
#include "Corvane/UpdateManager/FileChecksum.h"
#include "tests/support/TestPaths.h"

#include <boost/algorithm/string/join.hpp>
#include <boost/algorithm/string/replace.hpp>
#include <boost/filesystem/operations.hpp>
#include <boost/interprocess/sync/file_lock.hpp>
#include <boost/property_tree/json_parser.hpp>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace fs = boost::filesystem;
namespace pt = boost::property_tree;
using TestSupport::RunningProgram;

namespace UpdaterTests {

namespace {

constexpr int kPrefixTimeoutMs = 300000; // a first Wine prefix takes 10 to 60 s

const char* Setting(const char* inName)
{
    const char* value = std::getenv(inName);
    return value != nullptr && *value != '\0' ? value : nullptr;
}

// The confirm file the updater writes for a verified download (exact form).
std::string ConfirmText(const fs::path& inFile)
{
    return "{\n    \"size\": \"" + std::to_string(fs::file_size(inFile)) + "\",\n    \"checksum\": \"" +
           Corvane::UpdateManager::ComputeFileChecksum(inFile) + "\",\n    \"extension\": \"" +
           inFile.extension().string() + "\"\n}\n";
}

// The Windows default of the Downloads setting (REG_EXPAND_SZ).
const std::string kDefaultDownloads = "%USERPROFILE%\\Downloads";

// The UTF-16LE bytes of a UTF-8 text.
std::string Utf16Bytes(const std::string& inText)
{
    std::string bytes;
    const auto add = [&](unsigned inUnit) {
        bytes += static_cast<char>(inUnit & 0xFF);
        bytes += static_cast<char>(inUnit >> 8);
    };
    for (const wchar_t code : Corvane::Platform::NarrowToWide(inText)) {
        if (static_cast<unsigned>(code) > 0xFFFF) {
            add(0xD800 + ((code - 0x10000) >> 10));
            add(0xDC00 + ((code - 0x10000) & 0x3FF));
        } else {
            add(static_cast<unsigned>(code));
        }
    }
    return bytes;
}

// Bytes as a .reg file's hex list.
std::string HexList(const std::string& inBytes)
{
    std::string list;
    char byte[4];
    for (const char value : inBytes) {
        std::snprintf(byte, sizeof byte, "%02x", static_cast<unsigned char>(value));
        list += (list.empty() ? "" : ",") + std::string(byte);
    }
    return list;
}

// The relaunch list after "--": a quoted path with spaces, an argument Windows
// groups by its quotes and one with literal (escaped) quotes.
Lines RelaunchTail()
{
    return {"--mode", "\"fresh start\"", "say=\\\"hi\\\""};
}

} // namespace

fs::path WineUpdaterFixture::sPrefix;
std::string WineUpdaterFixture::sUser;
bool WineUpdaterFixture::sReady = false;

Lines ArgumentsOf(const pt::ptree& inRecord)
{
    Lines arguments;
    const auto list = inRecord.get_child_optional("arguments");
    for (const auto& element : list ? *list : pt::ptree()) {
        arguments.push_back(element.second.data());
    }
    return arguments;
}

fs::path WineUpdaterFixture::WindowsBuild()
{
    const char* build = Setting("UPDATER_WIN64_BUILD");
    return build != nullptr ? fs::path(build) : fs::path(TestPaths::Win64BuildDir());
}

std::string WineUpdaterFixture::WindowsPath(const fs::path& inPath)
{
    return "Z:" + boost::replace_all_copy(fs::absolute(inPath).string(), "/", "\\");
}

int WineUpdaterFixture::RunWine(const std::vector<std::string>& inArguments, int inTimeoutMs)
{
    std::vector<std::string> command{TestPaths::WineRunScript(), "--prefix", sPrefix.string()};
    command.insert(command.end(), inArguments.begin(), inArguments.end());
    // Wine links the user's shell folders to the home folder's: one of its own.
    const fs::path home = sPrefix.string() + "-home";
    fs::create_directories(home);
    RunningProgram wine(command, {{"HOME", home.string()}}, (sPrefix.string() + "-setup.txt"));
    return wine.Wait(inTimeoutMs);
}

// The prefix slot CTest gave this test (CTEST_RESOURCE_GROUP_0_PREFIXES
// holds "id:N,slots:1"); empty when the test was given none.
std::string PrefixSlot()
{
    const char* group = Setting("CTEST_RESOURCE_GROUP_0_PREFIXES");
    const std::string text = group != nullptr ? group : "";
    const std::size_t id = text.find("id:");
    if (id == std::string::npos) {
        return "";
    }
    const std::size_t start = id + 3;
    return text.substr(start, text.find(',', start) - start);
}

// The shared prefix, or a copy of it for the test's slot: tests in other
// slots run beside this one, each in a prefix (and a Wine server) of its
// own. Made on first use and kept for later runs; its Downloads folder is
// made a folder of its own (Wine links it to the home folder's).
bool WineUpdaterFixture::MakePrefix()
{
    const char* prefix = Setting("UPDATER_WINE_E2E_PREFIX");
    const fs::path shared = prefix != nullptr ? fs::path(prefix) : fs::path(TestPaths::WineE2ePrefixDir());
    const std::string slot = PrefixSlot();
    sPrefix = slot.empty() ? shared : fs::path(shared.string() + "-" + slot);
    if (slot.empty()) {
        // Test programs run beside each other without slots take the shared prefix in turn.
        const std::string lock = shared.string() + "-unslotted.lock";
        fs::create_directories(shared.parent_path());
        TestSupport::WriteFile(lock, "");
        static boost::interprocess::file_lock sUnslotted(lock.c_str());
        sUnslotted.lock(); // until this process ends
    }
    RunningProgram made({"/usr/bin/env", "bash", TestPaths::WinePrefixScript(), sPrefix.string(), shared.string()}, {},
                        "/dev/null");
    if (made.Wait(kPrefixTimeoutMs) != 0) {
        return false;
    }
    EndWineSession(); // one a test that was stopped left behind
    for (const auto& entry : fs::directory_iterator(sPrefix / "drive_c/users")) {
        if (entry.path().filename() != "Public") {
            sUser = entry.path().filename().string();
        }
    }
    const fs::path downloads = UserFolder("Downloads");
    if (fs::is_symlink(downloads)) {
        fs::remove(downloads);
    }
    fs::create_directories(downloads);
    return !sUser.empty();
}

void WineUpdaterFixture::SetUpTestSuite()
{
    const bool built = fs::exists(WindowsBuild() / "bin/updater.exe") &&
                       fs::exists(WindowsBuild() / "bin/test_installer.exe") &&
                       fs::exists(WindowsBuild() / "bin/test_product.exe");
    const bool wine = std::system("command -v wine >/dev/null 2>&1") == 0;
    if (!built || !wine) {
        return;
    }
    StartServers(true);
    sReady = MakePrefix();
}

void WineUpdaterFixture::SetUp()
{
    if (!sReady) {
        const fs::path setupLog = sPrefix.string() + "-setup.txt";
        const std::string why = "no Windows build with its test programs in " + WindowsBuild().string() +
                                ", or no Wine, or no Wine prefix (" + setupLog.string() + ": " +
                                (fs::exists(setupLog) ? TestSupport::ReadFile(setupLog) : "none") + ")";
        if (Setting("UPDATER_WIN64_E2E_REQUIRED") != nullptr) {
            FAIL() << why;
        }
        REQUIRE_CAPABILITY(sReady, why);
    }
    for (const auto& entry : fs::directory_iterator(Downloads())) {
        fs::remove_all(entry.path());
    }
    fs::create_directories(mProduct.parent_path());
    fs::copy_file(WindowsBuild() / "bin/test_product.exe", mProduct);
}

void WineUpdaterFixture::TearDown()
{
    if (!sReady) {
        return;
    }
    EndWineSession();
    if (mDownloadsName != "Downloads") {
        EXPECT_TRUE(SetDownloadsSetting(kDefaultDownloads)) << "the Downloads setting was not restored";
        fs::remove_all(Downloads());
        mDownloadsName = "Downloads";
    }
}

void WineUpdaterFixture::MoveDownloads(const std::string& inName)
{
    mDownloadsName = inName; // TearDown restores the setting even when this fails
    ASSERT_TRUE(SetDownloadsSetting("C:\\users\\" + sUser + "\\" + inName));
    fs::remove_all(Downloads());
    fs::create_directories(Downloads());
}

// Imported from a UTF-16 file (with its byte order mark), so that the name
// never passes through a code page; an expandable value is written as its
// UTF-16 bytes.
bool WineUpdaterFixture::SetDownloadsSetting(const std::string& inWindowsPath)
{
    const fs::path file = sPrefix.string() + "-downloads.reg";
    const std::string text = "Windows Registry Editor Version 5.00\r\n\r\n"
                             "[HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\"
                             "User Shell Folders]\r\n"
                             "\"{374DE290-123F-4565-9164-39C4925E467B}\"=hex(2):" +
                             HexList(Utf16Bytes(inWindowsPath + '\0')) + "\r\n";
    TestSupport::WriteFile(file, "\xFF\xFE" + Utf16Bytes(text));
    return RunWineTool({"regedit", "/S", WindowsPath(file)}, kPrefixTimeoutMs) == 0;
}

int WineUpdaterFixture::RunWineTool(const std::vector<std::string>& inArguments, int inTimeoutMs)
{
    const int code = RunWine(inArguments, inTimeoutMs);
    EndWineSession();
    return code;
}

bool WineUpdaterFixture::AwaitWineSessionEnd()
{
    return RunningProgram({"/usr/bin/env", "wineserver", "-w"}, {{"WINEPREFIX", sPrefix.string()}}, "/dev/null")
               .Wait(kRunTimeoutMs) == 0;
}

void WineUpdaterFixture::EndWineSession()
{
    for (const char* option : {"-k", "-w"}) { // kill, then wait until the server has gone
        RunningProgram({"/usr/bin/env", "wineserver", option}, {{"WINEPREFIX", sPrefix.string()}}, "/dev/null")
            .Wait(kRunTimeoutMs);
    }
}

fs::path WineUpdaterFixture::MakeInstaller(const std::string& inName, std::size_t inSize)
{
    const fs::path installer = mHome.Path() / inName;
    std::string program = TestSupport::ReadFile(WindowsBuild() / "bin/test_installer.exe");
    if (program.size() < inSize) {
        program.resize(inSize, '\0'); // bytes after the image, which Windows does not load
    }
    TestSupport::WriteFile(installer, program);
    return installer;
}

std::unique_ptr<RunningProgram> WineUpdaterFixture::StartUpdater(const std::string& inSku, const std::string& inServer,
                                                                 Environment inEnvironment,
                                                                 const std::string& inAffinity)
{
    inEnvironment.insert(inEnvironment.end(),
                         {{"INSTALLER_RECORD", WindowsPath(mInstallerRecord)},
                          {"PRODUCT_RECORD", WindowsPath(mProductRecord)},
                          {"UPDATER_LOG", "file=" + WindowsPath(LogPath()) + ",level=info"}});
    UpdaterRun run;
    run.command = {TestPaths::WineRunScript(), "--prefix", sPrefix.string(), (WindowsBuild() / "bin" / mProgram).string()};
    run.sku = inSku;
    run.server = inServer;
    run.affinity = inAffinity;
    run.relaunch = {"\"" + WindowsPath(mProduct) + "\""};
    const Lines tail = RelaunchTail();
    run.relaunch.insert(run.relaunch.end(), tail.begin(), tail.end());
    run.environment = std::move(inEnvironment);
    return Start(std::move(run));
}

std::vector<Lines> WineUpdaterFixture::InstallerCommands() const
{
    std::vector<Lines> commands;
    for (const pt::ptree& run : InstallerRuns()) {
        commands.push_back(ArgumentsOf(run));
    }
    return commands;
}

void WineUpdaterFixture::ExpectRunsStartedAsLaunched(const fs::path& inPublished)
{
    for (const pt::ptree& run : InstallerRuns()) {
        const Lines arguments = ArgumentsOf(run);
        ASSERT_FALSE(arguments.empty());
        Lines line{"\"" + arguments[0] + "\""};
        line.insert(line.end(), arguments.begin() + 1, arguments.end());
        EXPECT_EQ(run.get<std::string>("commandLine"), boost::algorithm::join(line, " "));
        EXPECT_EQ(run.get<std::string>("program"), arguments[0]);
        EXPECT_EQ(run.get<std::string>("folder"), WindowsPath(fs::current_path())) << "the updater's working folder";
        EXPECT_EQ(run.get<std::string>("confirm"), ConfirmText(inPublished));
    }
}

void WineUpdaterFixture::ExpectRelaunched(bool inFailed)
{
    ASSERT_TRUE(WaitForProduct()) << "the product was never started again: " << Log();
    const Records runs = ProductRuns();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].get<std::string>("commandLine"), ExpectedRelaunchLine(inFailed));
    EXPECT_EQ(ArgumentsOf(runs[0]), ExpectedRelaunch(inFailed));
    EXPECT_EQ(runs[0].get<std::string>("folder"), WindowsPath(fs::current_path())) << "the updater's working folder";
}

void WineUpdaterFixture::ExpectNotRelaunched()
{
    ASSERT_TRUE(AwaitWineSessionEnd()) << "the Wine session never ended";
    EXPECT_TRUE(ProductRuns().empty());
}

bool WineUpdaterFixture::WaitForProduct() const
{
    return WaitFor([&] { return !ProductRuns().empty(); }, kRunTimeoutMs);
}

Lines WineUpdaterFixture::ExpectedRelaunch(bool inFailed) const
{
    Lines arguments{WindowsPath(mProduct), "--mode", "fresh start", "say=\"hi\""};
    if (inFailed) {
        arguments.push_back("--disable-auto-update");
    }
    return arguments;
}

std::string WineUpdaterFixture::ExpectedRelaunchLine(bool inFailed) const
{
    Lines elements{"\"" + WindowsPath(mProduct) + "\""};
    const Lines tail = RelaunchTail();
    elements.insert(elements.end(), tail.begin(), tail.end());
    if (inFailed) {
        elements.push_back("--disable-auto-update");
    }
    return boost::algorithm::join(elements, " ");
}

fs::path WineUpdaterFixture::UserFolder(const std::string& inName)
{
    return sPrefix / "drive_c/users" / sUser / inName;
}

std::string WineUpdaterFixture::WindowsDownloads(const std::string& inName) const
{
    return "C:\\users\\" + sUser + "\\" + mDownloadsName + "\\" + inName;
}

bool WineUpdaterFixture::DownloadsEmpty() const
{
    return fs::is_empty(Downloads());
}

std::string WineUpdaterFixture::DownloadsListing() const
{
    std::string listing;
    for (const auto& entry : fs::directory_iterator(Downloads())) {
        listing += entry.path().filename().string() + " (" +
                   (fs::is_regular_file(entry.path()) ? std::to_string(fs::file_size(entry.path())) : "folder") + ") ";
    }
    return listing;
}

Records WineUpdaterFixture::ReadRecords(const fs::path& inPath)
{
    Records records;
    std::ifstream in(inPath.string());
    for (std::string line; std::getline(in, line);) {
        std::istringstream json(line);
        pt::ptree record;
        try {
            pt::read_json(json, record);
        } catch (const pt::json_parser_error&) {
            break; // still being written
        }
        records.push_back(record);
    }
    return records;
}

} // namespace UpdaterTests
