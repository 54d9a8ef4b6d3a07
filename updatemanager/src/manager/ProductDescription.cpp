/*
 * Fills a product's record from one entry of the server's resource list and writes the record out
 * as text for the log. An entry is first matched to the product, then its fields are read into
 * local variables and stored together, and the components follow. Required fields throw when they
 * are missing, optional ones fall back to an empty text or zero, and AddResourceServerInfo turns
 * the property tree errors into false.
 */
#include "updatemanager/src/manager/ProductDescription.h"

#include "common/CLog.h"
#include "common/LogChannels.h"
#include "updatemanager/src/product/ReleaseNotesPage.h"
#include "Corvane/UpdateManager/VersionNumber.h"

#include <boost/algorithm/string/case_conv.hpp>
#include <boost/property_tree/ptree.hpp>

#include <iomanip>
#include <sstream>

namespace Corvane::UpdateManager {

namespace {

using Tree = boost::property_tree::ptree;

const char* const kContext = "Corvane::UpdateManager::ProductDescription::AddResourceServerInfo";

// Decimal digits only: a sign or a fraction is not a byte count.
bool ParseUnsigned(const std::string& inText, std::uint64_t& outValue)
{
    // The digits are checked first because stream extraction would wrap "-1" to a huge number and
    // read "12.5" as 12. A number too large for 64 bits passes this check, but the extraction
    // fails and the result is false.
    if (inText.empty() || inText.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    std::istringstream stream(inText);
    stream >> outValue;
    return !stream.fail();
}

// A missing size and an unreadable one both give 0, so a bad size does not cost the product its
// entry.
std::uint64_t OptionalSize(const Tree& inEntry)
{
    std::uint64_t size = 0;
    return ParseUnsigned(inEntry.get<std::string>("size", ""), size) ? size : 0;
}

std::uint64_t RequiredSize(const Tree& inComponent)
{
    const std::string text = inComponent.get<std::string>("size");
    std::uint64_t size = 0;
    if (!ParseUnsigned(text, size)) {
        // Thrown as a property tree error so that the handler in AddResourceServerInfo catches it
        // like a missing field.
        throw boost::property_tree::ptree_bad_data("conversion of data to type \"uint64\" failed", text);
    }
    return size;
}

// Fields read without a default must be present, or the whole entry is reported as failed; being
// empty is allowed here and is judged by IsKept. The SHA-256 is lowered so that its letter case
// does not matter in later comparisons.
ResourceComponent ReadComponent(const Tree& inComponent)
{
    ResourceComponent component;
    component.name = inComponent.get<std::string>("name");
    component.checksum = inComponent.get<std::string>("checksum");
    component.sha256 = boost::algorithm::to_lower_copy(inComponent.get<std::string>("sha256", ""));
    component.kind = inComponent.get<std::string>("kind");
    component.hash = inComponent.get<std::string>("hash");
    component.version = inComponent.get<std::string>("version", "");
    component.size = RequiredSize(inComponent);
    component.permalink = inComponent.get<std::string>("permalink");
    return component;
}

// Drops a component without stopping the list, unlike a missing field, which throws.
bool IsKept(const ResourceComponent& inComponent)
{
    return !inComponent.permalink.empty() && !inComponent.checksum.empty() && !inComponent.hash.empty()
           && !inComponent.kind.empty() && inComponent.kind != "qor";
}

void AppendDumpLine(std::ostringstream& ioDump, const char* inLabel, const std::string& inValue)
{
    // The width applies to the label only: "URL:" gets 12 spaces after it, so the values line up
    // in one column.
    ioDump << "\n  " << std::left << std::setw(16) << inLabel << inValue;
}

} // namespace

// Created at once, as the progress methods use the downloader without testing for null.
ProductDescription::ProductDescription() : mDownloader(std::make_shared<BackgroundDownloader>()) {}

bool ProductDescription::AddResourceServerInfo(const Tree& inEntry)
{
    try {
        if (!IsEntryOfThisProduct(inEntry)) {
            return false;
        }
        // A name already known locally wins, and the server's name is required only when there is
        // none.
        const std::string name = mLocalInfo.name.empty() ? inEntry.get<std::string>("name") : mLocalInfo.name;
        const std::string permalink = inEntry.get<std::string>("permalink");
        const std::string version = inEntry.get<std::string>("version");
        std::string faqUrl;
        std::string buyUrl;
        std::string resourcesUrl;
        const std::string productPageUrl = ReadProductPageUrl(inEntry, faqUrl, buyUrl, resourcesUrl);
        const std::string releaseNotesUrl = WriteReleaseNotes(inEntry);
        const std::string minVersion = inEntry.get<std::string>("platform_min_version", "");
        const std::string maxVersion = inEntry.get<std::string>("platform_max_version", "");
        std::string displayVersion = inEntry.get<std::string>("platform_display_version", "");
        const bool is64Bit = Is64BitOnly(version);
        if (is64Bit && displayVersion.find("64") == std::string::npos) {
            displayVersion += " 64 bit";
        }
        const std::uint64_t size = OptionalSize(inEntry);
        const std::string checksum = inEntry.get<std::string>("checksum", "");
        const std::string sha256 = boost::algorithm::to_lower_copy(inEntry.get<std::string>("sha256", ""));

        // Every required field outside the components has been read by now, so a missing one
        // leaves the old values whole instead of mixing two answers.
        mLocalInfo.name = name;
        mPermalink = permalink;
        mLatestVersion = version;
        mProductPageUrl = productPageUrl;
        mBuyUrl = buyUrl;
        mReleaseNotesUrl = releaseNotesUrl;
        mReleaseNotesHtml = inEntry.get<std::string>("release_notes_html", "");
        mProductResourcesUrl = resourcesUrl;
        mFaqUrl = faqUrl;
        mPlatformMinVersion = minVersion;
        mPlatformMaxVersion = maxVersion;
        mPlatformDisplayVersion = displayVersion;
        mIs64Bit = is64Bit;
        mSize = size;
        mChecksum = checksum;
        mSha256 = sha256;
        const auto params = inEntry.get_child_optional("params");
        mParams = params ? *params : Tree();
        // Components come last: an error among them keeps the fields above.
        ReadComponents(inEntry);
        return true;
    } catch (const boost::property_tree::ptree_error& inError) {
        CLOG(LogChannels::kDescription, LogLevels::Error, kContext << "Parse error: " << inError.what());
        return false;
    }
}

// The local SKU may match either the entry's SKU or its id. The id is optional, but an entry
// without a SKU throws and counts as a parse error.
bool ProductDescription::IsEntryOfThisProduct(const Tree& inEntry) const
{
    const std::string sku = inEntry.get<std::string>("product_sku");
    const std::string id = inEntry.get<std::string>("product_id", "");
    return mLocalInfo.sku == sku || mLocalInfo.sku == id;
}

std::string ProductDescription::ReadProductPageUrl(const Tree& inEntry, std::string& outFaqUrl,
                                                   std::string& outBuyUrl, std::string& outResourcesUrl) const
{
    std::string productPageUrl = inEntry.get<std::string>("links.product_page.href", "");
    outFaqUrl = inEntry.get<std::string>("links.faq_page.href", "");
    outBuyUrl = inEntry.get<std::string>("links.buy.href", "");
    outResourcesUrl = inEntry.get<std::string>("links.product_resources.href", "");
    // The older field is required only when the link is missing or empty; if it is missing too,
    // the entry fails.
    if (productPageUrl.empty()) {
        productPageUrl = inEntry.get<std::string>("resources_site_link");
    }
    return productPageUrl;
}

std::string ProductDescription::WriteReleaseNotes(const Tree& inEntry) const
{
    const std::string notes = inEntry.get<std::string>("release_notes_html", "");
    if (notes.empty()) {
        return {};
    }
    // The type is part of the file name, so products with the same SKU but different types keep
    // separate pages.
    return WriteReleaseNotesPage(mLocalInfo.type + "_" + mLocalInfo.sku + ".html", notes);
}

bool ProductDescription::Is64BitOnly(const std::string& inLatestVersion) const
{
    const boost::optional<bool> only = mLocalInfo.properties->get_optional<bool>("64bit_only");
    if (only && *only) {
        return true;
    }
    const std::string first = mLocalInfo.properties->get<std::string>("first_64bit_only", "");
    // The first 64-bit version itself counts: if it equals the latest version, the answer is true.
    return !first.empty() && VersionNumber(inLatestVersion) >= VersionNumber(first);
}

void ProductDescription::ReadComponents(const Tree& inEntry)
{
    // Cleared before anything is read, so components of an earlier answer do not survive an entry
    // without any. If a component throws, those read before it stay in the list.
    mComponents.clear();
    const auto components = inEntry.get_child_optional("components");
    if (!components) {
        return;
    }
    for (const auto& child : *components) {
        ResourceComponent component = ReadComponent(child.second);
        if (IsKept(component)) {
            mComponents.push_back(std::move(component));
        }
    }
}

std::string ProductDescription::DumpText() const
{
    std::ostringstream dump;
    dump << "Data for " << mLocalInfo.name << ":";
    AppendDumpLine(dump, "URL:", mPermalink);
    AppendDumpLine(dump, "SKU:", mLocalInfo.sku);
    AppendDumpLine(dump, "Type:", mLocalInfo.type);
    AppendDumpLine(dump, "Local version:", mLocalInfo.version);
    AppendDumpLine(dump, "Latest Version:", mLatestVersion);
    AppendDumpLine(dump, "Installer File:", mInstaller.mInstallerPath.string());
    AppendDumpLine(dump, "Status:", ProductStatusName(mInstaller.Status()));
    return dump.str();
}

} // namespace Corvane::UpdateManager
