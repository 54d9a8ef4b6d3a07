/*
 * Signs a published answer again in place, without copying or changing the release's files. Resign
 * reads the answer into a property tree, refuses it unless it holds one entry of the requested
 * version, and has Rehash compare each file with what the entry gives. The tree is then signed,
 * turned into text and passed to CheckExpectedKeys. Writing the answer is the last step, so a
 * refusal before it leaves the published answer as it was.
 */
#include "tools/publish/ReleaseResigner.h"

#include "tools/publish/AnswerFile.h"
#include "tools/publish/EntrySigning.h"
#include "tools/publish/PlainName.h"
#include "tools/publish/ReleasePublisher.h"
#include "tools/publish/ReplacedAnswer.h"

#include "common/ReadJson.h"
#include "Corvane/UpdateManager/FileChecksum.h"
#include "Corvane/UpdateManager/UtcTimeFormat.h"

#include <boost/filesystem/operations.hpp>
#include <boost/property_tree/json_parser.hpp>

namespace fs = boost::filesystem;
namespace pt = boost::property_tree;

namespace Corvane::Publish {

ReleaseResigner::ReleaseResigner(Release inRelease, UpdateManager::UtcSeconds inNow)
    : mRelease(std::move(inRelease)), mNow(inNow)
{
}

void ReleaseResigner::Check() const
{
    // These three become parts of the answer's path and the release folder, so they are checked
    // before AnswerPath and ReleaseFolder use them.
    RequirePlain("The type", mRelease.type);
    RequirePlain("The sku", mRelease.sku);
    RequirePlain("The version", mRelease.version);
    if (mRelease.signKeys.empty()) {
        throw PublishError("--resign needs at least one --sign-key");
    }
    if (mRelease.validDays < 1) {
        throw PublishError("--valid-days must be at least 1");
    }
}

// Checks one published file against what the answer gives for it, and writes its SHA-256.
void ReleaseResigner::Rehash(pt::ptree& ioObject) const
{
    const std::string permalink = ioObject.get<std::string>("permalink", "");
    // Keeps what follows the last slash: "files/a/1.0/setup.exe" gives "setup.exe". Without a
    // slash rfind returns npos, npos + 1 wraps to 0, and the whole text is the name.
    const std::string name = permalink.substr(permalink.rfind('/') + 1);
    RequirePlain("The published file", name);
    const fs::path file = ReleasePublisher::ReleaseFolder(mRelease) / name;
    const UpdateManager::Checksums sums = UpdateManager::ComputeFileChecksums(file);
    // An object without a "sha256" falls back to the digest just computed, so that comparison
    // passes and the size and MD5 decide.
    const std::string sha256 = ioObject.get<std::string>("sha256", sums.sha256);
    if (!fs::is_regular_file(file) || sums.md5.empty()
        || UpdateManager::FileSizeOrZero(file) != ioObject.get<std::uint64_t>("size", 0)
        || sums.md5 != ioObject.get<std::string>("checksum", "") || sums.sha256 != sha256) {
        throw PublishError("The published file \"" + file.string() +
                           "\" no longer matches the size and checksums of the answer; publish the version again "
                           "with --overwrite instead");
    }
    ioObject.put("sha256", sums.sha256);
}

fs::path ReleaseResigner::Resign()
{
    Check();
    const auto keys = LoadSigningKeys(mRelease);
    const fs::path path = ReleasePublisher::AnswerPath(mRelease);
    pt::ptree answer;
    try {
        ReadJsonFile(path.string(), answer);
    } catch (const pt::json_parser_error& e) {
        throw PublishError("Nothing readable is published at \"" + path.string() + "\": " + e.message());
    }
    const auto resources = answer.get_child_optional("resources");
    if (!resources || resources->size() != 1) {
        throw PublishError("The answer \"" + path.string() + "\" does not hold one release");
    }
    // A reference into answer, so that what Rehash and SignEntry change here is what AnswerText
    // turns into text; front() is valid because the size was checked above.
    pt::ptree& entry = resources->front().second;
    const std::string published = entry.get<std::string>("version", "");
    if (published != mRelease.version) {
        throw PublishError("The published version of " + mRelease.sku + " is " + published + ", not " +
                           mRelease.version);
    }
    if (mRelease.productId.empty()) {
        mRelease.productId = entry.get<std::string>("product_id", "");
    }
    // Taken before SignEntry runs, while the tree still holds the old signed manifest;
    // CheckExpectedKeys is given the same value later.
    const auto replaced = IssuedOfAnswer(answer);
    RequireNotOlder(mRelease.sku, path, replaced, mNow);
    Rehash(entry);
    if (auto components = entry.get_child_optional("components")) {
        for (auto& item : *components) {
            Rehash(item.second);
        }
    }
    mExpiry = UpdateManager::FormatUtcTime(SignEntry(entry, mRelease, keys, mNow).expiresTime);
    const std::string text = AnswerText(answer);
    CheckExpectedKeys(text, mRelease, mNow, replaced);
    try {
        WriteAnswerFile(path, text);
    } catch (const fs::filesystem_error& e) {
        throw PublishError(std::string("Cannot write the answer: ") + e.what());
    }
    return path;
}

} // namespace Corvane::Publish
