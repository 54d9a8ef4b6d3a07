// updatectl check in a build that trusts the test keys a and b, against
// trees that updater-publish signed and answers changed afterwards; the
// products' trust state it keeps is the updater's.
#include "tests/integration/updatectl/UpdatectlFixture.h"
#include "tests/support/TestPaths.h"

#include "tools/publish/ReleasePublisher.h"
#include "Corvane/UpdateManager/UtcTime.h"

#include <boost/algorithm/string/replace.hpp>
#include <gtest/gtest.h>

#include <chrono>

namespace fs = boost::filesystem;
using namespace UpdatectlTests;
using Corvane::Publish::Release;
using Corvane::Publish::ReleasePublisher;

class SignedCheckTest : public UpdatectlFixture
{
protected:
    // Publishes 2.0.0 of the sku signed by key a, issued at inNow; returns the answer's path.
    fs::path PublishSigned(const std::string& inSku,
                           Corvane::UpdateManager::UtcSeconds inNow = Corvane::UpdateManager::UtcNow())
    {
        const fs::path installer = mHome.Path() / (inSku + "-setup.exe");
        TestSupport::WriteFile(installer, "an installer");
        Release release;
        release.sku = inSku;
        release.version = "2.0.0";
        release.installer = installer.string();
        release.outputFolder = sServed->Path().string();
        release.baseUrl = sNginx->HttpUrl("");
        release.signKeys = {std::string(TestPaths::FixturesDir()) + "/signing/test-key-a.pem"};
        release.overwrite = true;
        return ReleasePublisher(release, inNow).Publish();
    }

    CtlOutcome SignedCheck(const std::string& inSku, Environment inEnvironment = {}) const
    {
        return Run({"check", "--product-sku", inSku, "--server", sNginx->HttpUrl(""), "--json"},
                   std::move(inEnvironment), TestPaths::UpdatectlSignedTest());
    }
};

TEST_F(SignedCheckTest, TheGenuineAnswerIsSigned)
{
    PublishSigned("signed-genuine");
    const CtlOutcome outcome = SignedCheck("signed-genuine");
    ASSERT_EQ(outcome.exitCode, 1) << outcome.err;
    EXPECT_NE(outcome.out.find("\"signed\": true"), std::string::npos) << outcome.out;
    EXPECT_NE(outcome.out.find("\"latest\": \"2.0.0\""), std::string::npos) << outcome.out;
}

// The refusal goes to stderr and, as the updater logs it, to the log's update_manager channel.
TEST_F(SignedCheckTest, ATamperedAnswerIsRefused)
{
    const fs::path answer = PublishSigned("signed-tampered");
    TestSupport::WriteFile(answer, boost::replace_first_copy(TestSupport::ReadFile(answer), "\"2.0.0\"", "\"2.0.1\""));
    const fs::path log = mHome.Path() / "ctl.log";
    const CtlOutcome outcome = SignedCheck("signed-tampered", {{"UPDATER_LOG", "file=" + log.string()}});
    EXPECT_EQ(outcome.exitCode, 3);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err, "Refused the answer for signed-tampered: version differs from the signed manifest\n");
    EXPECT_NE(TestSupport::ReadFile(log).find("Refused the answer for signed-tampered: version differs from the "
                                              "signed manifest"),
              std::string::npos);
}

TEST_F(SignedCheckTest, AnUnsignedAnswerIsRefused)
{
    Put("api/resources/soft/signed-missing/windows/latest", OneEntryAnswer("signed-missing", "2.0.0"));
    const CtlOutcome outcome = SignedCheck("signed-missing");
    EXPECT_EQ(outcome.exitCode, 3);
    EXPECT_EQ(outcome.FirstErrorLine(), "Refused the answer for signed-missing: unsigned");
}

// An answer older than the one a previous check took is refused: the floor
// is kept in the products' trust state between runs.
TEST_F(SignedCheckTest, TheFloorOfAnEarlierCheckHolds)
{
    const std::string sku = "signed-floor";
    const fs::path answer = PublishSigned(sku, Corvane::UpdateManager::UtcNow() - std::chrono::hours(1));
    const std::string older = TestSupport::ReadFile(answer);
    PublishSigned(sku);
    ASSERT_EQ(SignedCheck(sku).exitCode, 1);
    TestSupport::WriteFile(answer, older);
    const CtlOutcome outcome = SignedCheck(sku);
    EXPECT_EQ(outcome.exitCode, 3);
    EXPECT_EQ(outcome.FirstErrorLine(), "Refused the answer for " + sku + ": older than the last accepted answer");
}

// The default build, which trusts no key, takes a signed answer unsigned.
TEST_F(SignedCheckTest, ABuildWithoutKeysTakesItUnsigned)
{
    PublishSigned("signed-nokeys");
    const CtlOutcome outcome = Run({"check", "--product-sku", "signed-nokeys", "--server", sNginx->HttpUrl(""), "--json"});
    ASSERT_EQ(outcome.exitCode, 1) << outcome.err;
    EXPECT_NE(outcome.out.find("\"signed\": false"), std::string::npos) << outcome.out;
}
