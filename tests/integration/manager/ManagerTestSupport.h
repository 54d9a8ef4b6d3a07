#pragma once

#include "common/IEventListener.h"
#include "tests/support/NginxServer.h"
#include "tests/support/TempDir.h"

#include <boost/filesystem/path.hpp>
#include <boost/property_tree/ptree.hpp>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Corvane::UpdateManager {
class UpdateManager;
}

namespace ManagerTest {

// A resources server made of static files: nginx over a fresh folder, over
// HTTP and HTTPS, recording the affinity header of every request.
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
    // The request targets served so far, percent-decoded.
    std::vector<std::string> Targets(std::size_t inAtLeast = 0) const;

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

} // namespace ManagerTest
