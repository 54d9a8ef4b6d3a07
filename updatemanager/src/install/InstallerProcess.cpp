#include "updatemanager/src/install/InstallerProcess.h"

#include "common/CLog.h"
#include "common/LogChannels.h"
#include "updatemanager/src/install/Installer.h"

#include <string>
#include <vector>

namespace Corvane::UpdateManager {

namespace {


bool StartsWithQuote(const std::string& inText)
{
    return !inText.empty() && inText.front() == '"';
}

bool EndsWithQuote(const std::string& inText)
{
    return !inText.empty() && inText.back() == '"';
}

// A path given in quotes is not quoted twice.
std::string Quoted(const std::string& inPath)
{
    return (StartsWithQuote(inPath) ? "" : "\"") + inPath + (EndsWithQuote(inPath) ? "" : "\"");
}

// The program itself is started by its path without the quotes.
std::string Unquoted(const std::string& inPath)
{
    std::string path = inPath;
    if (EndsWithQuote(path)) {
        path.pop_back();
    }
    if (StartsWithQuote(path)) {
        path.erase(0, 1);
    }
    return path;
}

std::vector<std::string> CommandLine(const std::string& inPath, bool inSilent)
{
    std::vector<std::string> arguments{Quoted(inPath)};
    if (inSilent) {
        arguments.emplace_back("/VERYSILENT");
        arguments.emplace_back("/NORESTART");
    }
    return arguments;
}

// Logs the run and gives its command line.
std::vector<std::string> LoggedCommandLine(const char* inRole, const std::string& inPath, bool inSilent,
                                           const std::string& inExtraArgument)
{
    CLOG(LogChannels::kInstall, LogLevels::Notice, "Open" << (inSilent ? " silent" : "") << inRole << inPath);
    std::vector<std::string> arguments = CommandLine(inPath, inSilent);
    if (!inExtraArgument.empty()) {
        arguments.push_back(inExtraArgument);
    }
    return arguments;
}

// Why a run that was not a success failed, for the host to show.
std::string UninstallFailure(const std::string& inPath, ProgramRun inRun, const Platform::StartOutcome& inLast)
{
    const std::string uninstaller = "Uninstaller " + inPath;
    if (inRun == ProgramRun::Declined) {
        return uninstaller + " was not run: running it as administrator was declined";
    }
    if (inLast.failure != Platform::StartFailure::None) {
        return uninstaller + " could not be started: error " + std::to_string(inLast.systemCode) + " ("
               + inLast.message + ")";
    }
    if (!inLast.exitCode) {
        return uninstaller + " ended without an exit code";
    }
    return uninstaller + " failed with exit code " + std::to_string(*inLast.exitCode);
}

} // namespace

ProgramRun RunInstaller(Installer& ioInstaller, HeldInstallerFile& ioProgram, bool inSilent)
{
    const std::string extra = ioInstaller.mArguments;
    ioInstaller.mArguments.clear();
    const std::string path = ioProgram.Path().string();
    const std::vector<std::string> arguments = LoggedCommandLine(" installer ", path, inSilent, extra);
    const ProgramStarter& start = ioInstaller.mStartProgram;
    return RunStartedProgram(
        [&](Platform::StartMode inMode) { return ioProgram.Start(start, arguments, inMode); }, Unquoted(path),
        [&ioProgram] { return ioProgram.Check() == FileCheck::Verified; });
}

bool RunUninstaller(const boost::filesystem::path& inProgramPath, bool inSilent, const PathStarter& inStart,
                    std::string& outFailure)
{
    const std::string path = inProgramPath.string();
    const std::vector<std::string> arguments = LoggedCommandLine(" uninstaller ", path, inSilent, std::string());
    const std::string program = Unquoted(path);
    Platform::StartOutcome last;
    const ProgramRun run = RunStartedProgram(
        [&](Platform::StartMode inMode) { return last = inStart(program, arguments, inMode); }, program, nullptr);
    if (run == ProgramRun::Succeeded) {
        return true;
    }
    outFailure = UninstallFailure(program, run, last);
    return false;
}

} // namespace Corvane::UpdateManager
