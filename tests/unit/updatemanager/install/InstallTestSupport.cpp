#include "tests/support/TestPaths.h"
#include "tests/unit/updatemanager/install/InstallTestSupport.h"

#include "common/CLog.h"
#include "tests/support/TempDir.h"

#include <boost/filesystem/operations.hpp>
#include <zlib.h>

#include <cstdint>

namespace fs = boost::filesystem;

namespace InstallTest {

namespace {

void Put16(std::string& ioOut, unsigned inValue)
{
    ioOut += static_cast<char>(inValue & 0xFF);
    ioOut += static_cast<char>((inValue >> 8) & 0xFF);
}

void Put32(std::string& ioOut, std::uint32_t inValue)
{
    Put16(ioOut, inValue & 0xFFFF);
    Put16(ioOut, inValue >> 16);
}

constexpr unsigned kVersion = 20;
constexpr unsigned kDosDate = 0x21; // 1980-01-01

// The fields local and central records share, from "version needed" on.
void PutCommonFields(std::string& ioOut, std::uint32_t inCrc, const ZipEntry& inEntry)
{
    Put16(ioOut, kVersion);
    Put16(ioOut, 0); // flags
    Put16(ioOut, 0); // stored
    Put16(ioOut, 0); // time
    Put16(ioOut, kDosDate);
    Put32(ioOut, inCrc);
    Put32(ioOut, static_cast<std::uint32_t>(inEntry.data.size()));
    Put32(ioOut, static_cast<std::uint32_t>(inEntry.data.size()));
    Put16(ioOut, static_cast<unsigned>(inEntry.name.size()));
    Put16(ioOut, 0); // extra field
}

std::uint32_t Crc(const ZipEntry& inEntry)
{
    const auto* bytes = reinterpret_cast<const Bytef*>(inEntry.data.data());
    const auto crc = static_cast<std::uint32_t>(crc32(0L, bytes, static_cast<uInt>(inEntry.data.size())));
    return inEntry.corruptCrc ? crc ^ 1u : crc;
}

} // namespace

void WriteZip(const boost::filesystem::path& inPath, const std::vector<ZipEntry>& inEntries)
{
    std::string archive;
    std::string directory;
    for (const ZipEntry& entry : inEntries) {
        const std::uint32_t crc = Crc(entry);
        const auto offset = static_cast<std::uint32_t>(archive.size());
        Put32(archive, 0x04034b50);
        PutCommonFields(archive, crc, entry);
        archive += entry.name + entry.data;

        Put32(directory, 0x02014b50);
        Put16(directory, entry.unixMode != 0 ? (3u << 8 | kVersion) : kVersion);
        PutCommonFields(directory, crc, entry);
        Put16(directory, 0); // comment
        Put16(directory, 0); // disk
        Put16(directory, 0); // internal attributes
        const bool isFolder = !entry.name.empty() && entry.name.back() == '/';
        Put32(directory, entry.unixMode << 16 | (isFolder ? 0x10u : 0u));
        Put32(directory, offset);
        directory += entry.name;
    }
    const auto directoryOffset = static_cast<std::uint32_t>(archive.size());
    archive += directory;
    Put32(archive, 0x06054b50);
    Put16(archive, 0);
    Put16(archive, 0);
    Put16(archive, static_cast<unsigned>(inEntries.size()));
    Put16(archive, static_cast<unsigned>(inEntries.size()));
    Put32(archive, static_cast<std::uint32_t>(directory.size()));
    Put32(archive, directoryOffset);
    Put16(archive, 0);
    TestSupport::WriteFile(inPath, archive);
}

fs::path UncheckablePath(const fs::path& inDir)
{
#ifdef _WIN32
    (void)inDir;
    return R"(\\.\pipe\updater-test\setup.exe)";
#else
    fs::create_symlink(inDir / "loop", inDir / "loop");
    return inDir / "loop" / "setup.exe";
#endif
}

void WriteScriptedInstaller(const fs::path& inPath, const std::vector<std::string>& inSteps)
{
    WriteScriptedInstaller(inPath, inSteps, TestPaths::ScriptedInstaller());
}

void WriteScriptedInstaller(const fs::path& inPath, const std::vector<std::string>& inSteps,
                            const fs::path& inProgram)
{
    fs::copy_file(inProgram, inPath, fs::copy_options::overwrite_existing);
    fs::permissions(inPath, fs::owner_read | fs::owner_write);
    std::string steps;
    for (const std::string& step : inSteps) {
        steps += step + "\n";
    }
    TestSupport::WriteFile(inPath.string() + ".steps", steps);
}

std::string Step(const std::vector<std::string>& inFields)
{
    std::string step;
    for (const std::string& field : inFields) {
        step += (step.empty() ? "" : "\t") + field;
    }
    return step;
}

void WriteFakeInstaller(const fs::path& inPath, const fs::path& inRecordPath, int inSilentExit, int inOtherExit)
{
    WriteScriptedInstaller(inPath, {Step({"record", inRecordPath.string()}),
                                    Step({"exit", std::to_string(inSilentExit), std::to_string(inOtherExit)})});
}

} // namespace InstallTest
