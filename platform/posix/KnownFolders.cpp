#include "platform/KnownFolders.h"

#include "platform/TextConversion.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

namespace Corvane::Platform {

namespace {

std::string Environment(const char* inName)
{
    const char* value = std::getenv(inName);
    return value ? std::string(value) : std::string();
}

std::string HomeFolder()
{
    std::string home = Environment("HOME");
    if (home.empty()) {
        if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir) {
            home = entry->pw_dir;
        }
    }
    return home;
}

// Reads XDG_DOWNLOAD_DIR="$HOME/..." from the user-dirs file, if any.
std::string XdgDownloadFolder(const std::string& inHome)
{
    std::string folder = Environment("XDG_DOWNLOAD_DIR");
    if (!folder.empty()) {
        return folder;
    }
    std::string config = Environment("XDG_CONFIG_HOME");
    if (config.empty()) {
        config = inHome + "/.config";
    }
    std::ifstream file(config + "/user-dirs.dirs");
    const std::string key = "XDG_DOWNLOAD_DIR=";
    for (std::string line; std::getline(file, line);) {
        if (line.compare(0, key.size(), key) != 0) {
            continue;
        }
        std::string value = line.substr(key.size());
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
            value = value.substr(1, value.size() - 2);
        }
        if (value.compare(0, 5, "$HOME") == 0) {
            value = inHome + value.substr(5);
        }
        if (!value.empty() && value.front() == '/') {
            return value;
        }
    }
    return {};
}

std::string WithDefault(const char* inVariable, const char* inDefault)
{
    const std::string value = Environment(inVariable);
    return value.empty() ? std::string(inDefault) : value;
}

std::string FolderText(KnownFolder inFolder)
{
    switch (inFolder) {
    case KnownFolder::Profile:
        return HomeFolder();
    case KnownFolder::Downloads: {
        const std::string home = HomeFolder();
        const std::string xdg = XdgDownloadFolder(home);
        if (!xdg.empty()) return xdg;
        return home.empty() ? std::string() : home + "/Downloads";
    }
    case KnownFolder::ProgramData:
        return WithDefault("ProgramData", "/var/lib");
    case KnownFolder::ProgramFilesX64:
        return WithDefault("ProgramW6432", "/opt");
    case KnownFolder::ProgramFilesX86:
        return WithDefault("ProgramFiles(x86)", "/opt");
    case KnownFolder::LocalAppData: {
        // A relative XDG path is to be ignored.
        const std::string state = Environment("XDG_STATE_HOME");
        if (!state.empty() && state.front() == '/') return state;
        const std::string home = HomeFolder();
        return home.empty() ? std::string() : home + "/.local/state";
    }
    }
    return {};
}

} // namespace

bool GetKnownFolder(KnownFolder inFolder, std::wstring& outPath)
{
    const std::string folder = FolderText(inFolder);
    if (folder.empty()) {
        return false;
    }
    outPath = NarrowToWide(folder);
    return true;
}

} // namespace Corvane::Platform
