#pragma once

#include <boost/filesystem/path.hpp>
#include <boost/property_tree/ptree_fwd.hpp>

#include <string>

namespace Corvane::Publish {

// The answer as the JSON text published, sizes as numbers. Any thread.
std::string AnswerText(const boost::property_tree::ptree& inAnswer);

// Writes the text to a temporary file beside the path and renames it over
// the path, so that a live server hands out the old or the new answer, never
// a part. Throws boost::filesystem::filesystem_error.
void WriteAnswerFile(const boost::filesystem::path& inPath, const std::string& inText);

} // namespace Corvane::Publish
