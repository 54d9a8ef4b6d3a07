/*
 * Scans text from left to right for tokens in angle brackets and swaps the known ones for system
 * folders. The search resumes behind each inserted folder, so inserted text is not expanded again.
 */
#include "updatemanager/src/scanner/ExpandFolderPlaceholders.h"

#include "common/Paths.h"
#include "platform/Environment.h"

namespace Corvane::UpdateManager {

namespace {

// When the 64-bit program files folder is unknown, it is guessed from the
// system drive.
bool ProgramFiles64(std::string& outFolder)
{
    if (GetKnownFolderPath(KnownFolder::ProgramFilesX64, outFolder)) {
        return true;
    }
    std::string drive;
    if (!Platform::GetEnvironmentValue("SystemDrive", drive) || drive.empty()) {
        return false;
    }
    outFolder = drive + Platform::kPathSeparator + "Program Files";
    return true;
}

// An unknown token and a folder that is not found both give false, and the caller keeps the token
// in either case.
bool FolderOf(const std::string& inToken, std::string& outFolder)
{
    if (inToken == "<pf64>") return ProgramFiles64(outFolder);
    if (inToken == "<pf86>") return GetKnownFolderPath(KnownFolder::ProgramFilesX86, outFolder);
    if (inToken == "<data>") return GetKnownFolderPath(KnownFolder::ProgramData, outFolder);
    if (inToken == "<user>") return GetKnownFolderPath(KnownFolder::Profile, outFolder);
    return false;
}

} // namespace

std::string ExpandFolderPlaceholders(const std::string& inText)
{
    std::string text = inText;
    for (std::size_t open = text.find('<'); open != std::string::npos;) {
        const std::size_t close = text.find('>', open);
        // With no '>' left, no later token can be closed either.
        if (close == std::string::npos) {
            break;
        }
        std::string folder;
        std::size_t next = close + 1;
        if (FolderOf(text.substr(open, next - open), folder)) {
            text.replace(open, next - open, folder);
            // With "D:/pd" as the data folder, "<data>/x" becomes "D:/pd/x" and next is 5.
            next = open + folder.size();
        }
        open = text.find('<', next);
    }
    return text;
}

} // namespace Corvane::UpdateManager
