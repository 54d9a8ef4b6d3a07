// A tree written by updater-publish, served by a real nginx, read back by the
// engine's own resources client.
#include "tools/publish/ReleasePublisher.h"
#include "Corvane/UpdateManager/FileChecksum.h"
#include "updatemanager/src/net/HttpClient.h"
#include "updatemanager/src/manager/ResourcesClient.h"
#include "updatemanager/src/manager/ProductDescription.h"

#include "tests/support/NginxServer.h"
#include "tests/support/TempDir.h"

#include <boost/filesystem/operations.hpp>
#include <boost/property_tree/ptree.hpp>
#include <gtest/gtest.h>

#include <sstream>

namespace fs = boost::filesystem;
using namespace Corvane::UpdateManager;

// Publishes a release into a folder nginx already serves, asks for it over HTTP and compares the
// answer with the input files.
TEST(PublishedTree, ReadsBackThroughTheResourcesClient)
{
    TestSupport::TempDir input;
    TestSupport::TempDir served;
    TestSupport::NginxServer::Options options;
    // The resource's URL ends in "latest", without an extension, so nginx falls back to its
    // default type; this makes that JSON.
    options.extraDirectives = "  default_type application/json;";
    // Started before anything is published, because the release takes the server's URL as its
    // baseUrl.
    TestSupport::NginxServer nginx(served.Path(), options);

    TestSupport::WriteFile(input.Path() / "tool-setup.exe", std::string(5000, 's'));
    TestSupport::WriteFile(input.Path() / "fx.pack", "component");
    Corvane::Publish::Release release;
    release.sku = "tool";
    release.version = "3.1.4";
    release.installer = (input.Path() / "tool-setup.exe").string();
    release.components.push_back({"Effects", "fx", "h1", "1.0", (input.Path() / "fx.pack").string()});
    release.baseUrl = nginx.HttpUrl("");
    release.outputFolder = served.Path().string();
    Corvane::Publish::ReleasePublisher(release).Publish();

    HttpClient client;
    boost::property_tree::ptree answer;
    ASSERT_TRUE(GetJson(client, nginx.HttpUrl("/api/resources/soft/tool/windows/latest"), answer, {}));
    // Only the sku is filled in by hand, so the version, size, checksum and components checked
    // below come from the answer.
    ProductDescription product;
    product.mLocalInfo.sku = "tool";
    ASSERT_TRUE(product.AddResourceServerInfo(answer.get_child("resources").front().second));
    EXPECT_EQ(product.mLatestVersion, "3.1.4");
    EXPECT_EQ(product.mSize, 5000u);
    EXPECT_EQ(product.mChecksum, ComputeFileChecksum(input.Path() / "tool-setup.exe"));
    ASSERT_EQ(product.mComponents.size(), 1u);
    // The file's text, "component", is 9 bytes long.
    EXPECT_EQ(product.mComponents[0].size, 9u);

    // The permalink serves the installer itself.
    client.mStartPosition = 0;
    // The same client has already made the JSON request; start position 0 asks for the installer
    // from its first byte.
    client.Get(product.mPermalink, {});
    std::ostringstream body;
    while (client.mResponseOk && client.HasBytesToRead()) {
        client.Read(body);
    }
    EXPECT_EQ(body.str(), std::string(5000, 's'));
}
