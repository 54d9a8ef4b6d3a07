#pragma once

#include "Corvane/UpdateManager/IEventListener.h"
#include "Corvane/UpdateManager/LocalProductInfo.h"
#include "tests/support/LogCapture.h"
#include "tests/support/NginxServer.h"
#include "tests/support/TempDir.h"

#include <boost/filesystem/path.hpp>
#include <boost/property_tree/ptree_fwd.hpp>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Corvane::UpdateManager {
class UpdateManager;
}

namespace ManagerTest {

// A resources server made of static files: nginx over a fresh folder, over
// HTTP and HTTPS, recording the affinity header of every request. Files
// under /slow/ are sent at 40 KiB/s (nginx sends the first second's share at once).
class ResourcesSite
{
public:
    static constexpr const char* kAffinityHeader = "X-Affinity";

    ResourcesSite();

    // Writes a file to serve at the path (below the site's root).
    void Put(const std::string& inPath, const std::string& inContent) const;
    const boost::filesystem::path& Root() const { return mRoot.Path(); }
    TestSupport::NginxServer& Server() { return *mServer; }
    std::string Url(const std::string& inPath = "") const { return mServer->HttpUrl(inPath); }
    // The requests served so far for the (percent-decoded) target; waits a
    // little for at least inAtLeast of them, as nginx logs after answering.
    std::vector<boost::property_tree::ptree> RequestsFor(const std::string& inTarget,
                                                         std::size_t inAtLeast = 0) const;

private:
    TestSupport::TempDir mRoot;
    std::unique_ptr<TestSupport::NginxServer> mServer;
};

// Keeps every event it receives.
template <class E>
class EventRecorder : public Corvane::IEventListener<E>
{
public:
    void OnEvent(const E& inEvent) override
    {
        mEvents.push_back(inEvent);
        if (mReaction) {
            mReaction(inEvent);
        }
    }
    std::vector<E> mEvents;
    std::function<void(const E&)> mReaction;
};

// Runs the periodic pair every 50 ms, as the window's timer does, until
// inDone holds or 60 seconds have passed; returns whether inDone held.
bool PumpUntil(Corvane::UpdateManager::UpdateManager& ioManager, const std::function<bool()>& inDone);

// A resources answer with the given entries (JSON objects) in "resources".
std::string ResourcesAnswer(const std::vector<std::string>& inEntries);

// A minimal entry: sku, name, version and permalink, plus extra JSON members.
std::string Entry(const std::string& inSku, const std::string& inVersion, const std::string& inPermalink,
                  const std::string& inExtraMembers = "");

// A resources site for the suite; per test a Downloads folder (through
// XDG_DOWNLOAD_DIR) and a log capture.
class ManagerFixture : public ::testing::Test
{
protected:
    ManagerFixture();

    static void SetUpTestSuite();
    static void TearDownTestSuite();

    // Serves the answer to a request for this one sku of type "soft".
    static void Serve(const std::string& inSku, const std::vector<std::string>& inEntries);
    static std::unique_ptr<Corvane::UpdateManager::UpdateManager> MakeManager();
    // What the window hands the manager: type "soft", name = sku, version "0.0".
    static Corvane::UpdateManager::LocalProductInfo Info(const std::string& inSku,
                                                          const std::string& inVersion = "0.0");
    const boost::filesystem::path& Downloads() const { return mDownloads; }

    static std::unique_ptr<ResourcesSite> sSite;
    TestSupport::TempDir mTemp;
    boost::filesystem::path mDownloads;
    TestSupport::ScopedEnvironment mDownloadsEnvironment;
    TestSupport::LogCapture mLog;
};

} // namespace ManagerTest
