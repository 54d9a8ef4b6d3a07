/*
 * Turns release notes into an HTML page on disk and returns its URL. The notes are checked and
 * their quotes replaced first, then the page name is checked, and only then is the folder prepared
 * and the page written, so refused input changes nothing on disk. An empty result tells the caller
 * that there is no page to show.
 */
#include "updatemanager/src/product/ReleaseNotesPage.h"

#include "common/CLog.h"
#include "common/LogChannels.h"
#include "common/FileStreams.h"
#include "common/Paths.h"
#include "common/Resources.h"
#include "common/Utf8Text.h"

#include <boost/algorithm/string/replace.hpp>
#include <boost/filesystem/operations.hpp>

#include <fstream>
#include <utility>

namespace fs = boost::filesystem;

namespace Corvane::UpdateManager {

namespace {

const char* const kPageContext = "Corvane::UpdateManager::ProductDescription::AddResourceServerInfo";

const char* const kStyleBlock =
    "<style type=\"text/css\"> \nh1, h2, h3, ul, li,html,p{font-family:Arial, Helvetica, sans-serif; } \n"
    "li{font-size:18px;} \nh3{font-size:20px;}\nhtml{background-color:#f7f7f7;}\np{font-size:18px;}\n</style>";

// The folder only exists when the one above it does; it is made one level deep.
bool PrepareFolder(const fs::path& inFolder, const std::string& inFolderText)
{
    // An empty parent text counts as a missing parent.
    const std::string parent = GetParentPath(inFolderText);
    if (parent.empty() || !fs::exists(parent)) {
        return false;
    }
    // Errors from these calls are thrown as filesystem_error and caught in WriteReleaseNotesPage.
    if (!fs::exists(inFolder)) {
        fs::create_directory(inFolder);
    }
    return true;
}

// The notes with typographic quotes made plain; false when they are not UTF-8.
bool PlainQuotes(const std::string& inNotes, std::string& outText)
{
    if (!IsUtf8(inNotes)) {
        return false;
    }
    outText = inNotes;
    // U+201C, U+201D, U+2018 and U+2019 in UTF-8.
    const std::pair<const char*, const char*> kQuotes[] = {
        {"\xE2\x80\x9C", "\""}, {"\xE2\x80\x9D", "\""}, {"\xE2\x80\x98", "'"}, {"\xE2\x80\x99", "'"}};
    // Replacing bytes cannot split another character, because a UTF-8 lead byte never occurs
    // inside one. A quoted word gets 4 bytes shorter, as each 3-byte quote becomes 1 byte.
    for (const auto& [typographic, plain] : kQuotes) {
        boost::algorithm::replace_all(outText, typographic, plain);
    }
    return true;
}

} // namespace

std::string WriteReleaseNotesPage(const std::string& inPageName, const std::string& inNotes)
{
    std::string text;
    if (!PlainQuotes(inNotes, text)) {
        CLOG(LogChannels::kDescription, LogLevels::Error, kPageContext << "Release notes are not valid UTF-8; no page is written");
        return {};
    }
    // Joined as text, so the folder's text must already end in a separator for "temp" to lie
    // inside it.
    const std::string dest_dir = Resources::Instance().GetResourcesFolder() + "temp";
    // The name is appended to the folder below, so it must not bring a path of its own.
    if (!IsPlainFileName(inPageName)) {
        CLOG(LogChannels::kDescription, LogLevels::Error, kPageContext << "Refused release notes page name '" << inPageName << "'"
                                                  << CLOG_VAR(dest_dir));
        return {};
    }
    try {
        const fs::path folder(dest_dir);
        if (!PrepareFolder(folder, dest_dir)) {
            return {};
        }
        const fs::path page = folder / inPageName;
        std::ofstream file = OpenOutputFile(page, std::ios::trunc);
        if (!file) {
            return {};
        }
        // The notes are HTML already and are written without escaping.
        file << kStyleBlock << "\n\n" << text;
        return "file://" + fs::absolute(page).string();
    } catch (const fs::filesystem_error& inError) {
        CLOG(LogChannels::kDescription, LogLevels::Error, kPageContext << inError.what() << CLOG_VAR(dest_dir));
        return {};
    }
}

} // namespace Corvane::UpdateManager
