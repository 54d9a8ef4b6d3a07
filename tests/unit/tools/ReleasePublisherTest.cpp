#include "tools/publish/PublishOptions.h"
#include "tools/publish/ReleasePublisher.h"

#include "Corvane/UpdateManager/FileChecksum.h"

#include "tests/support/TempDir.h"

#include <boost/filesystem/operations.hpp>
#include <boost/property_tree/json_parser.hpp>
#include <gtest/gtest.h>

namespace fs = boost::filesystem;
namespace pt = boost::property_tree;
using namespace Corvane::Publish;

class ReleasePublisherTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TestSupport::WriteFile(mInput.Path() / "setup-2.0.exe", std::string(1234, 'i'));
        TestSupport::WriteFile(mInput.Path() / "fx.pack", "component bytes");
        TestSupport::WriteFile(mInput.Path() / "notes.html", "<p>New \xE2\x80\x9C" "features\xE2\x80\x9D</p>");
        mRelease.sku = "myproduct";
        mRelease.version = "2.0.1";
        mRelease.installer = (mInput.Path() / "setup-2.0.exe").string();
        mRelease.baseUrl = "http://127.0.0.1:8080/";
        mRelease.outputFolder = mOutput.Path().string();
    }

    pt::ptree ReadAnswer() const
    {
        pt::ptree answer;
        pt::read_json(ReleasePublisher::AnswerPath(mRelease).string(), answer);
        return answer;
    }

    TestSupport::TempDir mInput;
    TestSupport::TempDir mOutput;
    Release mRelease;
};

TEST_F(ReleasePublisherTest, WritesTheAnswerAndCopiesTheFiles)
{
    mRelease.releaseNotes = (mInput.Path() / "notes.html").string();
    mRelease.components.push_back({"Effects", "fx", "abc123", "1.1", (mInput.Path() / "fx.pack").string()});
    const fs::path answerPath = ReleasePublisher(mRelease).Publish();
    EXPECT_EQ(answerPath, mOutput.Path() / "api/resources/soft/myproduct/windows/latest");

    const pt::ptree entry = ReadAnswer().get_child("resources").front().second;
    EXPECT_EQ(entry.get<std::string>("product_sku"), "myproduct");
    EXPECT_EQ(entry.get<std::string>("name"), "myproduct");
    EXPECT_EQ(entry.get<std::string>("version"), "2.0.1");
    EXPECT_EQ(entry.get<std::string>("permalink"), "http://127.0.0.1:8080/files/myproduct/2.0.1/setup-2.0.exe");
    EXPECT_EQ(entry.get<std::uint64_t>("size"), 1234u);
    EXPECT_EQ(entry.get<std::string>("checksum"),
              Corvane::UpdateManager::ComputeFileChecksum(mInput.Path() / "setup-2.0.exe"));
    EXPECT_EQ(entry.get<std::string>("sha256"),
              Corvane::UpdateManager::ComputeFileSha256(mInput.Path() / "setup-2.0.exe"));
    EXPECT_EQ(entry.count("signed"), 0u);
    EXPECT_EQ(entry.get<std::string>("resources_site_link"), "http://127.0.0.1:8080");
    EXPECT_EQ(entry.get<std::string>("release_notes_html"), TestSupport::ReadFile(mInput.Path() / "notes.html"));
    const pt::ptree component = entry.get_child("components").front().second;
    EXPECT_EQ(component.get<std::string>("kind"), "fx");
    EXPECT_EQ(component.get<std::uint64_t>("size"), 15u);
    EXPECT_EQ(component.get<std::string>("sha256"), Corvane::UpdateManager::ComputeFileSha256(mInput.Path() / "fx.pack"));
    EXPECT_EQ(component.get<std::string>("permalink"), "http://127.0.0.1:8080/files/myproduct/2.0.1/fx.pack");

    EXPECT_EQ(TestSupport::ReadFile(mOutput.Path() / "files/myproduct/2.0.1/setup-2.0.exe"), std::string(1234, 'i'));
    EXPECT_TRUE(fs::exists(mOutput.Path() / "files/myproduct/2.0.1/fx.pack"));
    EXPECT_NE(TestSupport::ReadFile(answerPath).find("\"size\": 1234"), std::string::npos) << "sizes are numbers";
}

TEST_F(ReleasePublisherTest, RepublishingAVersionNeedsOverwrite)
{
    ReleasePublisher(mRelease).Publish();
    EXPECT_THROW(ReleasePublisher(mRelease).Publish(), PublishError);
    mRelease.overwrite = true;
    EXPECT_NO_THROW(ReleasePublisher(mRelease).Publish());
    mRelease.overwrite = false;
    mRelease.version = "2.0.2";
    EXPECT_NO_THROW(ReleasePublisher(mRelease).Publish()) << "a newer version is a new release";
    EXPECT_EQ(ReadAnswer().get_child("resources").front().second.get<std::string>("version"), "2.0.2");
}

struct RefusalCase {
    const char* name;
    void (*spoil)(Release&);
    const char* reason;
};

void PrintTo(const RefusalCase& inCase, std::ostream* ioOut) { *ioOut << inCase.name; }

class ReleasePublisherRefusalTest : public ReleasePublisherTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(ReleasePublisherRefusalTest, ExplainsAndWritesNothing)
{
    GetParam().spoil(mRelease);
    try {
        ReleasePublisher(mRelease).Publish();
        FAIL() << "published";
    } catch (const PublishError& e) {
        EXPECT_NE(std::string(e.what()).find(GetParam().reason), std::string::npos) << e.what();
    }
    EXPECT_TRUE(fs::is_empty(mOutput.Path()));
}

INSTANTIATE_TEST_SUITE_P(Cases, ReleasePublisherRefusalTest, ::testing::Values(
    RefusalCase{"MissingInstaller", [](Release& r) { r.installer += ".missing"; }, "is not a file"},
    RefusalCase{"OneFieldVersion", [](Release& r) { r.version = "2"; }, "is not a version"},
    RefusalCase{"LetterVersion", [](Release& r) { r.version = "2.x"; }, "is not a version"},
    RefusalCase{"SkuWithSlash", [](Release& r) { r.sku = "../other"; }, "The sku"},
    RefusalCase{"MissingReleaseNotes", [](Release& r) { r.releaseNotes = "/nonexistent.html"; }, "release notes"},
    RefusalCase{"ComponentWithoutHash",
                [](Release& r) { r.components.push_back({"n", "k", "", "", r.installer}); }, "needs a name, a kind and a hash"}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

TEST(PublishOptions, ReadsTheCommandLine)
{
    const Release release = ParsePublishOptions({"--product-id", "1234", "--version", "1.2", "--installer", "a.exe",
                                                 "--base-url", "http://h", "--out", "o", "--component",
                                                 "Fx,fx,h1,1.0,dir,with,commas/f.pack", "--overwrite"});
    EXPECT_EQ(release.sku, "1234");
    EXPECT_EQ(release.type, "soft");
    ASSERT_EQ(release.components.size(), 1u);
    EXPECT_EQ(release.components[0].file, "dir,with,commas/f.pack");
    EXPECT_TRUE(release.overwrite);
    EXPECT_THROW(ParsePublishOptions({"--sku", "s", "--installer", "a", "--base-url", "b", "--out", "o"}), PublishError);
    EXPECT_THROW(ParsePublishOptions({"--bogus"}), PublishError);
    EXPECT_THROW(ParsePublishOptions({"--sku"}), PublishError);
}
