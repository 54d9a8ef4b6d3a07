#pragma once

#include <boost/property_tree/ptree_fwd.hpp>

#include <cstddef>
#include <istream>
#include <string>

namespace Corvane {

// Deepest nesting of arrays and objects accepted in a JSON document.
inline constexpr std::size_t kMaxJsonDepth = 64;

// Reads a JSON document from outside into a property tree, as Boost's
// read_json does, but first refuses a document nested deeper than
// kMaxJsonDepth: Boost's parser recurses once per level and a hostile
// document would overflow the stack. Every refusal, syntax error and
// unreadable file throws boost::property_tree::json_parser_error.
// Free functions without state: callable from any thread.
void ReadJson(std::istream& inStream, boost::property_tree::ptree& outTree);
void ReadJsonFile(const std::string& inPath, boost::property_tree::ptree& outTree);

} // namespace Corvane
