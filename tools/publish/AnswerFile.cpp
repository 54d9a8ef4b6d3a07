#include "tools/publish/AnswerFile.h"

#include <boost/filesystem/operations.hpp>
#include <boost/property_tree/json_parser.hpp>

#include <fstream>
#include <regex>
#include <sstream>

namespace fs = boost::filesystem;

namespace Corvane::Publish {

std::string AnswerText(const boost::property_tree::ptree& inAnswer)
{
    std::ostringstream json;
    boost::property_tree::write_json(json, inAnswer);
    // The tree writes every value as text; sizes are numbers in the answer.
    static const std::regex kSize("\"size\": \"([0-9]+)\"");
    return std::regex_replace(json.str(), kSize, "\"size\": $1");
}

void WriteAnswerFile(const fs::path& inPath, const std::string& inText)
{
    fs::create_directories(inPath.parent_path());
    const fs::path temporary = inPath.string() + ".tmp";
    std::ofstream out(temporary.string(), std::ios::binary | std::ios::trunc);
    out << inText;
    out.close();
    if (!out) {
        throw fs::filesystem_error("cannot write", temporary,
                                   boost::system::errc::make_error_code(boost::system::errc::io_error));
    }
    fs::rename(temporary, inPath);
}

} // namespace Corvane::Publish
