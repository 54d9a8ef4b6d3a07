#pragma once

#include "tests/support/LogCapture.h"

#include <boost/filesystem/path.hpp>

#include <mutex>
#include <string>
#include <vector>

namespace InstallTest {

using LogCapture = TestSupport::LogCapture;

// One entry of a test archive, stored without compression.
struct ZipEntry {
    std::string name;
    std::string data;
    unsigned unixMode = 0; // a Unix packer's mode (type and permissions); 0: a DOS packer
    bool corruptCrc = false;
};

// Writes a zip archive with exactly these entries and names.
void WriteZip(const boost::filesystem::path& inPath, const std::vector<ZipEntry>& inEntries);

// An installer path whose existence the file system cannot check (an error,
// not "not found"): a folder that links to itself on POSIX, a device folder
// of no file system on Windows. Made inside inDir where it needs a file.
boost::filesystem::path UncheckablePath(const boost::filesystem::path& inDir);

// A stand-in installer at inPath: a copy of the scripted installer program
// (tests/fixtures/ScriptedInstaller.cpp) that follows inSteps, each made by
// Step. Written without execute permission, as a download would be.
void WriteScriptedInstaller(const boost::filesystem::path& inPath, const std::vector<std::string>& inSteps);
// The same with another build of the scripted installer program.
void WriteScriptedInstaller(const boost::filesystem::path& inPath, const std::vector<std::string>& inSteps,
                            const boost::filesystem::path& inProgram);

// One step of a scripted installer: a command and its fields.
std::string Step(const std::vector<std::string>& inFields);

// A fake installer that appends one line per run to inRecordPath, "run"
// followed by each argument in brackets, and exits with inSilentExit when its
// first argument is "/VERYSILENT", else with inOtherExit.
void WriteFakeInstaller(const boost::filesystem::path& inPath, const boost::filesystem::path& inRecordPath,
                        int inSilentExit, int inOtherExit);

} // namespace InstallTest
