#include "common/ReadJson.h"

#include "tests/support/TempDir.h"

#include <boost/property_tree/json_parser.hpp>

#include <gtest/gtest.h>

#include <sstream>

using boost::property_tree::json_parser_error;
using boost::property_tree::ptree;
using Corvane::ReadJson;
using Corvane::ReadJsonFile;

namespace {

std::string Nested(std::size_t inDepth, const std::string& inOpen = "[", const std::string& inClose = "]",
                   const std::string& inInner = "")
{
    std::string text;
    for (std::size_t level = 0; level < inDepth; ++level) text += inOpen;
    text += inInner;
    for (std::size_t level = 0; level < inDepth; ++level) text += inClose;
    return text;
}

// The error's text, or "" when the document was read.
template <class Reader>
std::string ErrorOf(const Reader& inRead)
{
    ptree tree;
    try {
        inRead(tree);
        return "";
    } catch (const json_parser_error& inError) {
        return inError.what();
    }
}

std::string ReadError(const std::string& inText)
{
    std::istringstream stream(inText);
    return ErrorOf([&](ptree& outTree) { ReadJson(stream, outTree); });
}

} // namespace

TEST(ReadJson, RefusesNestingDeeperThan64Levels)
{
    const std::string tooDeep = "<unspecified file>(1): nesting deeper than 64 levels";
    const std::string deepObjects = Nested(63, "{\"a\":", "}", "1");
    const struct {
        std::string text;
        std::string error;
    } cases[] = {
        {Nested(64), ""},
        {Nested(65), tooDeep},
        {"[" + deepObjects + "]", ""},
        {"[[" + deepObjects + "]]", tooDeep},
        {"{\"resources\":" + std::string(300000, '['), tooDeep},
        {"[1,\n" + Nested(64) + "]", "<unspecified file>(2): nesting deeper than 64 levels"},
        // Brackets inside strings, behind escaped quotes, are text.
        {"{\"a\": \"" + std::string(100, '[') + "\"}", ""},
        {"{\"a\": \"\\\"" + std::string(100, '{') + "\"}", ""},
        // An escaped backslash does not escape the quote after it.
        {"[\"\\\\\"," + Nested(64) + "]", tooDeep},
        // Closing brackets first do not make room for deeper ones.
        {"]]" + Nested(65), tooDeep},
    };
    for (const auto& item : cases) {
        EXPECT_EQ(ReadError(item.text), item.error) << item.text.substr(0, 80);
    }
}

TEST(ReadJson, ReadsTheTreeAndReportsSyntaxErrors)
{
    std::istringstream stream(R"({"version": "1.2", "list": [1, "[x]"], "deep": )" + Nested(62) + "}");
    ptree tree;
    ReadJson(stream, tree);
    EXPECT_EQ(tree.get<std::string>("version"), "1.2");
    EXPECT_EQ(tree.get_child("list").back().second.data(), "[x]");
    EXPECT_EQ(ReadError("{\"a\": }").rfind("<unspecified file>(1): ", 0), 0u);
}

TEST(ReadJsonFile, NamesTheFileInItsErrors)
{
    TestSupport::TempDir folder;
    const std::string path = (folder.Path() / "file.json").string();
    const auto error = [](const std::string& inPath) {
        return ErrorOf([&](ptree& outTree) { ReadJsonFile(inPath, outTree); });
    };
    EXPECT_EQ(error(path), path + ": cannot open file");
    TestSupport::WriteFile(path, "{\"version\": \"3\"}");
    EXPECT_EQ(error(path), "");
    TestSupport::WriteFile(path, "{\n\"version\": }");
    EXPECT_EQ(error(path).rfind(path + "(2): ", 0), 0u) << error(path);
    TestSupport::WriteFile(path, std::string(300000, '['));
    EXPECT_EQ(error(path), path + "(1): nesting deeper than 64 levels");
}
