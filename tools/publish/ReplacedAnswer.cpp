/*
 * Finds when a published answer was issued and refuses to replace it with one issued earlier. The
 * time comes from the base64 payload in an entry's "signed" member, which IssuedOfEntry decodes
 * and parses; IssuedOfAnswer keeps the latest, and IssuedOfAnswerFile starts from a path instead
 * of a tree. A missing or unreadable answer gives no time, and RequireNotOlder then lets the
 * publication pass.
 */
#include "tools/publish/ReplacedAnswer.h"

#include "tools/publish/ReleasePublisher.h"

#include "common/ReadJson.h"
#include "Corvane/UpdateManager/Base64.h"
#include "Corvane/UpdateManager/SignedManifest.h"
#include "Corvane/UpdateManager/UtcTimeFormat.h"

#include <boost/filesystem/operations.hpp>

namespace fs = boost::filesystem;
namespace pt = boost::property_tree;
using Corvane::UpdateManager::UtcSeconds;

namespace Corvane::Publish {

namespace {

std::optional<UtcSeconds> IssuedOfEntry(const pt::ptree& inEntry)
{
    std::string payload;
    if (!UpdateManager::DecodeBase64Strict(inEntry.get<std::string>("signed.payload", ""), payload)) {
        return std::nullopt;
    }
    UpdateManager::SignedManifest manifest;
    std::string error;
    if (UpdateManager::ParseManifest(payload, manifest, error) != UpdateManager::ManifestParse::Read) {
        return std::nullopt;
    }
    return manifest.issuedTime;
}

} // namespace

std::optional<UtcSeconds> IssuedOfAnswer(const pt::ptree& inAnswer)
{
    std::optional<UtcSeconds> latest;
    const auto resources = inAnswer.get_child_optional("resources");
    if (!resources) {
        return latest;
    }
    for (const auto& item : *resources) {
        const std::optional<UtcSeconds> issued = IssuedOfEntry(item.second);
        // Entries without a readable manifest are skipped, so they do not hide the time of the
        // others.
        if (issued && (!latest || *issued > *latest)) {
            latest = issued;
        }
    }
    return latest;
}

std::optional<UtcSeconds> IssuedOfAnswerFile(const fs::path& inPath)
{
    boost::system::error_code error;
    // With the error code, a path that cannot be examined gives none instead of an exception.
    if (!fs::is_regular_file(inPath, error)) {
        return std::nullopt;
    }
    pt::ptree answer;
    try {
        ReadJsonFile(inPath.string(), answer);
    } catch (const pt::json_parser_error&) {
        return std::nullopt;
    }
    return IssuedOfAnswer(answer);
}

void RequireNotOlder(const std::string& inSku, const fs::path& inAnswer, std::optional<UtcSeconds> inReplaced,
                     UtcSeconds inIssued)
{
    // An equal issue time is allowed. Past this point the difference handed to DurationText is
    // above zero.
    if (!inReplaced || inIssued >= *inReplaced) {
        return;
    }
    throw PublishError("The answer for " + inSku + " that this one replaces, \"" + inAnswer.string() +
                       "\", was issued at " + UpdateManager::FormatUtcTime(*inReplaced) +
                       "; this one would be issued at " + UpdateManager::FormatUtcTime(inIssued) + ", " +
                       DurationText(*inReplaced - inIssued) +
                       " earlier, and every user who holds the one replaced would refuse it. Is this machine's "
                       "clock behind? Nothing was written");
}

std::string DurationText(std::chrono::seconds inDuration)
{
    const long long total = inDuration.count();
    // Days are not capped, while hours and minutes are remainders: 93784 s gives 1, 2 and 3 here,
    // and the last line adds the 4 s left.
    const std::pair<long long, const char*> units[] = {
        {total / 86400, " d "}, {total / 3600 % 24, " h "}, {total / 60 % 60, " min "}};
    std::string text;
    for (const auto& [value, unit] : units) {
        // Once a larger unit is written, zeros after it stay: 3605 s gives "1 h 0 min 5 s".
        if (value != 0 || !text.empty()) {
            text += std::to_string(value) + unit;
        }
    }
    return text + std::to_string(total % 60) + " s";
}

} // namespace Corvane::Publish
