#include "updatemanager/src/product/ReleaseNotesPage.h"

#include "common/CLog.h"
#include "common/Paths.h"
#include "common/Resources.h"
#include "platform/TextConversion.h"

#include <boost/filesystem/operations.hpp>

#include <fstream>

namespace fs = boost::filesystem;

namespace Corvane::UpdateManager {

namespace {

const char* const kChannel = "description";
const char* const kContext = "Corvane::UpdateManager::ProductDescription::AddResourceServerInfo";

const char* const kStyleBlock =
    "<style type=\"text/css\"> \nh1, h2, h3, ul, li,html,p{font-family:Arial, Helvetica, sans-serif; } \n"
    "li{font-size:18px;} \nh3{font-size:20px;}\nhtml{background-color:#f7f7f7;}\np{font-size:18px;}\n</style>";

// The folder only exists when the one above it does; it is made one level deep.
bool PrepareFolder(const fs::path& inFolder, const std::string& inFolderText)
{
    const std::string parent = GetParentPath(inFolderText);
    if (parent.empty() || !fs::exists(parent)) {
        return false;
    }
    if (!fs::exists(inFolder)) {
        fs::create_directory(inFolder);
    }
    return true;
}

} // namespace

bool PlainQuotes(const std::string& inNotes, std::string& outText)
{
    std::wstring wide = Platform::NarrowToWide(inNotes);
    for (wchar_t& character : wide) {
        if (character == L'\x201C' || character == L'\x201D') {
            character = L'"';
        } else if (character == L'\x2018' || character == L'\x2019') {
            character = L'\'';
        }
    }
    unsigned long error = 0;
    // Bytes that are not UTF-8 do not convert back, which is how they are found.
    return Platform::WideToNarrow(wide, wide.size() * 4 + 1, outText, error);
}

std::string WriteReleaseNotesPage(const std::string& inPageName, const std::string& inNotes)
{
    std::string text;
    if (!PlainQuotes(inNotes, text)) {
        CLOG(kChannel, LogLevels::Error, kContext << "Release notes are not valid UTF-8; no page is written");
        return {};
    }
    const std::string dest_dir = Resources::Instance().GetResourcesFolder() + "temp";
    if (!IsPlainFileName(inPageName)) {
        CLOG(kChannel, LogLevels::Error, kContext << "Refused release notes page name '" << inPageName << "'"
                                                  << CLOG_VAR(dest_dir));
        return {};
    }
    try {
        const fs::path folder(dest_dir);
        if (!PrepareFolder(folder, dest_dir)) {
            return {};
        }
        const fs::path page = folder / inPageName;
        std::ofstream file(page.string(), std::ios::out | std::ios::trunc);
        if (!file) {
            return {};
        }
        file << kStyleBlock << "\n\n" << text;
        return "file://" + fs::absolute(page).string();
    } catch (const fs::filesystem_error& inError) {
        CLOG(kChannel, LogLevels::Error, kContext << inError.what() << CLOG_VAR(dest_dir));
        return {};
    }
}

} // namespace Corvane::UpdateManager
