#pragma once

#include <string>

namespace Corvane::Publish {

// Names that become path segments of the tree and of URLs: the resources
// client sends them as they are, so they must need no escaping. Any thread.
bool IsPlainName(const std::string& inName);

// Throws PublishError, naming inWhat, unless the name is plain.
void RequirePlain(const std::string& inWhat, const std::string& inName);

} // namespace Corvane::Publish
