#include "updatemanager/src/manager/ProductDescription.h"

#include "common/Resources.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

#include <boost/filesystem/operations.hpp>
#include <boost/property_tree/json_parser.hpp>
#include <gtest/gtest.h>

#include <sstream>

namespace fs = boost::filesystem;
using namespace Corvane::UpdateManager;

namespace {

boost::property_tree::ptree Parse(const std::string& inJson)
{
    std::istringstream stream(inJson);
    boost::property_tree::ptree tree;
    boost::property_tree::read_json(stream, tree);
    return tree;
}

ProductDescription Product(const std::string& inSku)
{
    ProductDescription product;
    product.mLocalInfo.sku = inSku;
    return product;
}

} // namespace

TEST(ProductDescription, StartsUnusableAndSharesItsDownloaderWithCopies)
{
    const ProductDescription product;
    EXPECT_EQ(product.Status(), ProductStatus::Error);
    EXPECT_FALSE(product.mInstaller.mInitialized);
    EXPECT_TRUE(product.mLocalInfo.get_resources);
    ASSERT_NE(product.mDownloader, nullptr);

    const ProductDescription copy = product;
    EXPECT_EQ(copy.mDownloader, product.mDownloader);
}

// The page name is built from the product's type and sku; one that would
// leave the page folder is refused, and so are notes that are not UTF-8.
// Neither stops the rest of the entry from being read.
TEST(ProductDescription, ReleaseNotesThatCannotBeWrittenSafelyAreSkipped)
{
    TestSupport::LogCapture log;
    const TestSupport::TempDir resources;
    Corvane::Resources::Instance().SetResourcesFolder(resources.Path().string() + "/");
    ProductDescription escaping = Product("../up");
    ProductDescription garbled = Product("garbled");

    const bool escapingRead = escaping.AddResourceServerInfo(Parse(
        R"({"product_sku": "../up", "name": "N", "version": "1.2", "permalink": "p", "resources_site_link": "s",
            "release_notes_html": "<p>notes</p>"})"));
    // The JSON reader refuses such bytes itself; a tree from elsewhere may hold them.
    boost::property_tree::ptree garbledEntry = Parse(
        R"({"product_sku": "garbled", "name": "N", "version": "1.3", "permalink": "p", "resources_site_link": "s"})");
    garbledEntry.put("release_notes_html", "bad \xff byte");
    const bool garbledRead = garbled.AddResourceServerInfo(garbledEntry);
    Corvane::Resources::Instance().SetResourcesFolder("");

    EXPECT_TRUE(escapingRead);
    EXPECT_EQ(escaping.mLatestVersion, "1.2");
    EXPECT_EQ(escaping.mReleaseNotesUrl, "");
    EXPECT_TRUE(log.Contains("Refused release notes page name 'soft_../up.html'"));
    EXPECT_FALSE(fs::exists(resources.Path() / "up.html"));
    EXPECT_TRUE(garbledRead);
    EXPECT_EQ(garbled.mLatestVersion, "1.3");
    EXPECT_EQ(garbled.mReleaseNotesUrl, "");
    EXPECT_TRUE(log.Contains("Release notes are not valid UTF-8; no page is written"));
}

TEST(ProductDescription, SizesMustBeUnsignedDecimalNumbers)
{
    TestSupport::LogCapture log;
    ProductDescription product = Product("sized");
    const std::string entry = R"({"product_sku": "sized", "name": "N", "version": "1.0", "permalink": "p",
                                  "resources_site_link": "s", "size": "-5", "components": [)";
    const std::string component = R"({"name": "c", "kind": "k", "checksum": "x", "hash": "h", "permalink": "u", "size": )";

    EXPECT_TRUE(product.AddResourceServerInfo(Parse(entry + component + "12}]}")));
    EXPECT_EQ(product.mSize, 0u);
    ASSERT_EQ(product.mComponents.size(), 1u);
    EXPECT_EQ(product.mComponents[0].size, 12u);

    EXPECT_FALSE(product.AddResourceServerInfo(Parse(entry + component + "-1}]}")));
    EXPECT_TRUE(log.Contains("Corvane::UpdateManager::ProductDescription::AddResourceServerInfoParse error: "));
    EXPECT_TRUE(product.mComponents.empty());
}
