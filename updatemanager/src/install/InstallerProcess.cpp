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

ProgramRun RunProgram(const ProgramStarter& inStart, const char* inRole,
                      const boost::filesystem::path& inProgramPath, bool inSilent, const std::string& inExtraArgument)
{
    const std::string path = inProgramPath.string();
    CLOG(LogChannels::kInstall, LogLevels::Notice, "Open" << (inSilent ? " silent" : "") << inRole << path);
    std::vector<std::string> arguments = CommandLine(path, inSilent);
    if (!inExtraArgument.empty()) {
        arguments.push_back(inExtraArgument);
    }
    return RunStartedProgram(inStart, Unquoted(path), arguments);
}

} // namespace

ProgramRun RunInstaller(Installer& ioInstaller, const boost::filesystem::path& inProgramPath, bool inSilent)
{
    const std::string extra = ioInstaller.mArguments;
    ioInstaller.mArguments.clear();
    return RunProgram(ioInstaller.mStartProgram, " installer ", inProgramPath, inSilent, extra);
}

bool RunUninstaller(const boost::filesystem::path& inProgramPath, bool inSilent, const ProgramStarter& inStart)
{
    return RunProgram(inStart, " uninstaller ", inProgramPath, inSilent, std::string()) == ProgramRun::Succeeded;
}

} // namespace Corvane::UpdateManager
