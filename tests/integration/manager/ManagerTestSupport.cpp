/*
 * Publishes canned answers and files through a local nginx and runs an update manager against them
 * until a condition holds. A test puts files below the site's root, lets the manager fetch them,
 * then reads back from the server's records what was asked for. The site is one static object per
 * suite, so files and recorded requests pile up from test to test, while the Downloads folder and
 * its environment variable belong to a single test.
 */
#include "tests/integration/manager/ManagerTestSupport.h"

#include "Corvane/UpdateManager/UpdateManager.h"

#include <Poco/URI.h>
#include <boost/filesystem/operations.hpp>
#include <boost/property_tree/ptree.hpp>

#include <chrono>
#include <thread>

namespace fs = boost::filesystem;

namespace ManagerTest {

ResourcesSite::ResourcesSite()
{
    TestSupport::NginxServer::Options options;
    options.certificates = TestSupport::TestCertificates();
    options.recordedHeaders = {"http_x_affinity"};
    options.extraDirectives = "  location /slow/ { limit_rate 40k; }";
    mServer = std::make_unique<TestSupport::NginxServer>(mRoot.Path(), options);
}

void ResourcesSite::Put(const std::string& inPath, const std::string& inContent) const
{
    const fs::path path = mRoot.Path() / inPath;
    fs::create_directories(path.parent_path());
    TestSupport::WriteFile(path, inContent);
}

std::vector<boost::property_tree::ptree> ResourcesSite::RequestsFor(const std::string& inTarget,
                                                                    std::size_t inAtLeast) const
{
    // The wait is bounded: after 10 seconds the caller gets whatever matched, possibly too few, so
    // it must check the count itself. With inAtLeast 0 the first look is returned at once.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
        std::vector<boost::property_tree::ptree> matching;
        for (const auto& request : mServer->Requests()) {
            std::string decoded;
            Poco::URI::decode(request.get<std::string>("uri"), decoded);
            if (decoded == inTarget) {
                matching.push_back(request);
            }
        }
        if (matching.size() >= inAtLeast || std::chrono::steady_clock::now() > deadline) {
            return matching;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

bool PumpUntil(Corvane::UpdateManager::UpdateManager& ioManager, const std::function<bool()>& inDone)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!inDone()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        // The condition is tested before the first sleep, so one that already holds leaves the
        // manager untouched. It is also tested before the deadline, so a result from the last pass
        // still counts.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ioManager.UpdateProductStates();
        ioManager.ProcessFinishedInstalls();
    }
    return true;
}

std::string ResourcesAnswer(const std::vector<std::string>& inEntries)
{
    std::string text = "{\"resources\": [";
    for (std::size_t i = 0; i < inEntries.size(); ++i) {
        // The separator goes before every entry but the first, and an empty list gives
        // {"resources": []}.
        text += (i == 0 ? "" : ", ") + inEntries[i];
    }
    return text + "]}";
}

std::string Entry(const std::string& inSku, const std::string& inVersion, const std::string& inPermalink,
                  const std::string& inExtraMembers)
{
    // Arguments are pasted in unescaped, so they must not contain quotes or backslashes that need
    // escaping. Extra members are raw JSON without a leading comma.
    return "{\"product_sku\": \"" + inSku + "\", \"name\": \"Product " + inSku + "\", \"version\": \"" + inVersion
           + "\", \"permalink\": \"" + inPermalink + "\", \"resources_site_link\": \"https://example.test/" + inSku
           + "\"" + (inExtraMembers.empty() ? "" : ", " + inExtraMembers) + "}";
}

std::unique_ptr<ResourcesSite> ManagerFixture::sSite;

// Members are initialised in declaration order: the temporary folder, the path built from it, then
// the variable set from that path.
ManagerFixture::ManagerFixture()
    : mDownloads(mTemp.Path() / "Downloads"), mDownloadsEnvironment("XDG_DOWNLOAD_DIR", mDownloads.c_str())
{
    fs::create_directories(mDownloads);
}

void ManagerFixture::SetUpTestSuite()
{
    sSite = std::make_unique<ResourcesSite>();
}

void ManagerFixture::TearDownTestSuite()
{
    sSite.reset();
}

void ManagerFixture::Serve(const std::string& inSku, const std::vector<std::string>& inEntries)
{
    sSite->Put("api/resources/soft/" + inSku + "/windows/latest", ResourcesAnswer(inEntries));
}

std::unique_ptr<Corvane::UpdateManager::UpdateManager> ManagerFixture::MakeManager()
{
    return std::make_unique<Corvane::UpdateManager::UpdateManager>("", sSite->Url(), Corvane::UpdateManager::HeaderMap{});
}

Corvane::UpdateManager::LocalProductInfo ManagerFixture::Info(const std::string& inSku, const std::string& inVersion)
{
    Corvane::UpdateManager::LocalProductInfo info;
    info.sku = inSku;
    info.name = inSku;
    info.version = inVersion;
    return info;
}

} // namespace ManagerTest
