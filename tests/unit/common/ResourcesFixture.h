#pragma once

#include "common/CLog.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ResourcesTesting {

class RecordingSink : public LogLineSink
{
public:
    void WriteLine(const std::string& inLine) override { mLines.push_back(inLine); }
    std::vector<std::string> mLines;
};

} // namespace ResourcesTesting

// Each test gets a fresh logger whose lines it reads back.
class ResourcesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CSingleton<CLog>::Destroy();
        CSingleton<CLog>::Instance().Configure("file=" + (mDir.Path() / "log").string() + ",description=debug");
        CSingleton<CLog>::Instance().SetLineSink(&mSink);
    }
    void TearDown() override { CSingleton<CLog>::Destroy(); }

    TestSupport::ScopedEnvironment mNoSettings{"UPDATER_LOG", nullptr};
    TestSupport::TempDir mDir;
    ResourcesTesting::RecordingSink mSink;
};
