#include "common/ReadJson.h"

#include "common/FileStreams.h"

#include <boost/property_tree/json_parser.hpp>

#include <fstream>
#include <iterator>
#include <sstream>

namespace Corvane {

namespace {

using boost::property_tree::json_parser_error;

// Counts "[" and "{" outside strings; a backslash in a string escapes the
// next character. Unbalanced brackets are left to the parser.
void RefuseDeepNesting(const std::string& inText, const std::string& inFileName)
{
    std::size_t depth = 0;
    unsigned long line = 1;
    bool inString = false;
    for (std::size_t at = 0; at < inText.size(); ++at) {
        const char c = inText[at];
        if (c == '\n') {
            ++line;
        } else if (inString) {
            if (c == '\\') {
                ++at;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxJsonDepth) {
                throw json_parser_error("nesting deeper than " + std::to_string(kMaxJsonDepth) + " levels",
                                        inFileName, line);
            }
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
}

void Parse(const std::string& inText, const std::string& inFileName, boost::property_tree::ptree& outTree)
{
    RefuseDeepNesting(inText, inFileName);
    std::istringstream stream(inText);
    try {
        boost::property_tree::read_json(stream, outTree);
    } catch (const json_parser_error& inError) {
        // Named after the file, as Boost names the errors of a file it reads.
        throw json_parser_error(inError.message(), inFileName, inError.line());
    }
}

std::string ReadAll(std::istream& inStream)
{
    return std::string(std::istreambuf_iterator<char>(inStream), std::istreambuf_iterator<char>());
}

} // namespace

void ReadJson(std::istream& inStream, boost::property_tree::ptree& outTree)
{
    Parse(ReadAll(inStream), "", outTree);
}

void ReadJsonFile(const std::string& inPath, boost::property_tree::ptree& outTree)
{
    std::ifstream file = OpenInputFile(boost::filesystem::path(inPath));
    if (!file) {
        throw json_parser_error("cannot open file", inPath, 0);
    }
    Parse(ReadAll(file), inPath, outTree);
}

} // namespace Corvane
