// Whole runs of an updater built to trust the test keys, with a man in the
// middle on plain HTTP: the updater's server and the published permalinks are
// a relay in front of the suite's nginx, which may change answers and files on
// the way. One table of cases for every updater fixture (the Linux program,
// the Windows one under Wine). Everything here runs on the test's thread.
#pragma once

#include "tests/integration/updater/UpdaterRunFixture.h"
#include "tests/support/RewritingRelay.h"
#include "tests/support/TestPaths.h"
#include "tools/publish/ReleasePublisher.h"
#include "Corvane/UpdateManager/UtcTime.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace UpdaterTests {

// One published version, as the relay sees it.
struct Published {
    std::string answerPath;                // request path of the answer
    std::string installerPath;             // request path of the installer
    boost::filesystem::path answer;        // the answer in the served tree
    boost::filesystem::path installer;     // the installer in the served tree
};

// What a case's attack may do before the run it is judged by.
class RelaySteps
{
public:
    virtual ~RelaySteps() = default;
    // Publishes inVersion signed by key a, issued inAgeSeconds ago, with permalinks through the relay.
    virtual Published PublishVersion(const std::string& inSku, const std::string& inVersion, int inAgeSeconds) = 0;
    // One whole run through the relay; the records of earlier runs are cleared first.
    virtual void RunUpdater(const std::string& inSku) = 0;
    // The last run installed: the installer ran once, the product came back without the flag.
    virtual void ExpectInstalled() = 0;
    // A working test installer of the fixture's kind, padded to inSize bytes.
    virtual boost::filesystem::path OwnInstaller(const std::string& inName, std::size_t inSize) = 0;
    virtual TestSupport::RewritingRelay& Relay() = 0;
    // A file in the Downloads folder, as a run cut short leaves one.
    virtual void LeaveInDownloads(const std::string& inName, const std::string& inContent) = 0;
};

// What the man in the middle does, and what the updater must then do.
struct RelayCase {
    // Sets the relay's rewrites for the last run (earlier runs may come first).
    using Attack = std::function<void(RelaySteps&, const std::string& inSku, const Published&)>;

    const char* name;
    Attack attack;
    std::string refusal; // empty: the update completes; "-": fails without a refusal line
};

void PrintTo(const RelayCase& inCase, std::ostream* ioOut);
const std::vector<RelayCase>& RelayCases();
std::string RelayCaseName(const ::testing::TestParamInfo<RelayCase>& inInfo);

// Base: an updater fixture (UpdaterFixture, WineUpdaterFixture) whose program trusts the test keys.
template <class Base>
class RelayedUpdateFixture : public Base, public RelaySteps, public ::testing::WithParamInterface<RelayCase>
{
public:
    Published PublishVersion(const std::string& inSku, const std::string& inVersion, int inAgeSeconds) override
    {
        Corvane::Publish::Release release;
        release.sku = inSku;
        release.version = inVersion;
        release.installer = this->MakeInstaller(inSku + "-setup.exe", 0).string();
        release.outputFolder = this->sServed->Path().string();
        release.baseUrl = mRelay->Url("");
        release.signKeys.push_back(std::string(TestPaths::FixturesDir()) + "/signing/test-key-a.pem");
        const auto issued = Corvane::UpdateManager::UtcNow() - std::chrono::seconds(inAgeSeconds);
        Published published;
        published.answer = Corvane::Publish::ReleasePublisher(release, issued).Publish();
        published.installer =
            Corvane::Publish::ReleasePublisher::ReleaseFolder(release) / (inSku + "-setup.exe");
        published.answerPath = RequestPath(published.answer);
        published.installerPath = RequestPath(published.installer);
        return published;
    }

    void RunUpdater(const std::string& inSku) override
    {
        mFirstOfRun = mRelay->Requests().size();
        boost::filesystem::remove(this->mInstallerRecord);
        boost::filesystem::remove(this->mProductRecord);
        auto updater = this->StartCase(inSku, mRelay->Url(""), "",
                                       {{"XDG_STATE_HOME", (this->mHome.Path() / "state").string()}});
        ASSERT_EQ(updater->Wait(kRunTimeoutMs), 0) << this->Log();
    }

    void ExpectInstalled() override
    {
        EXPECT_EQ(this->InstallerCommands().size(), 1u) << this->Log();
        this->ExpectRelaunched(false);
    }

    boost::filesystem::path OwnInstaller(const std::string& inName, std::size_t inSize) override
    {
        return this->MakeInstaller(inName, inSize);
    }

    TestSupport::RewritingRelay& Relay() override { return *mRelay; }

    void LeaveInDownloads(const std::string& inName, const std::string& inContent) override
    {
        boost::filesystem::create_directories(this->DownloadsFolder());
        TestSupport::WriteFile(this->DownloadsFolder() / inName, inContent);
    }

protected:
    void SetUp() override
    {
        Base::SetUp();
        if (this->IsSkipped() || this->HasFatalFailure()) {
            return; // no servers to relay
        }
        mRelay = std::make_unique<TestSupport::RewritingRelay>(this->sNginx->HttpUrl(""));
    }

    // The case's last run, judged.
    void RunRelayCase()
    {
        const RelayCase& relayCase = this->GetParam();
        const std::string sku = std::string("relayed-") + relayCase.name;
        const Published published = PublishVersion(sku, "2.0.0", 120);
        if (relayCase.attack) {
            relayCase.attack(*this, sku, published);
            ASSERT_FALSE(this->HasFatalFailure());
        }

        RunUpdater(sku);
        ASSERT_FALSE(this->HasFatalFailure());
        ASSERT_TRUE(Relayed(published.answerPath)) << "the answer went through the relay";

        const std::string refusalLine = "Refused the answer for " + sku + ": ";
        if (relayCase.refusal.empty()) {
            ExpectInstalled();
            EXPECT_TRUE(Relayed(published.installerPath)) << "the installer went through the relay";
            EXPECT_EQ(this->Log().find(refusalLine), std::string::npos);
            return;
        }
        EXPECT_TRUE(this->InstallerCommands().empty()) << this->Log();
        this->ExpectRelaunched(true);
        EXPECT_TRUE(this->DownloadsEmpty());
        if (relayCase.refusal == "-") {
            EXPECT_TRUE(Relayed(published.installerPath)) << "the changed installer was downloaded, then refused";
            return;
        }
        EXPECT_NE(this->Log().find("| error   | " + refusalLine + relayCase.refusal + "\n"), std::string::npos)
            << this->Log();
        EXPECT_FALSE(Relayed(published.installerPath)) << "nothing of a refused answer is downloaded";
    }

private:
    std::string RequestPath(const boost::filesystem::path& inServed) const
    {
        return "/" + boost::filesystem::relative(inServed, this->sServed->Path()).generic_string();
    }

    // Whether the last run asked for inPath.
    bool Relayed(const std::string& inPath) const
    {
        const std::vector<std::string> targets = mRelay->Requests();
        for (std::size_t i = mFirstOfRun; i < targets.size(); ++i) {
            if (targets[i].rfind(inPath, 0) == 0) {
                return true;
            }
        }
        return false;
    }

    std::unique_ptr<TestSupport::RewritingRelay> mRelay;
    std::size_t mFirstOfRun = 0; // the relay's first request of the last run
};

} // namespace UpdaterTests
