#pragma once

#include <string>

namespace Corvane::UpdateManager {

// Percent-encodes a request target once more: unreserved characters and the
// URI delimiters / ? = & # : @ + stay, everything else becomes %XX.
std::string EncodeRequestTarget(const std::string& inTarget);

// The URL with its user information (and so any password) left out, for logs.
std::string RedactUserInfo(const std::string& inUrl);

// ".ext" of a file name from its last full stop; empty without one, and for "." and "..".
std::string ExtensionOfName(const std::string& inName);

// The file name of a Content-Disposition value, or empty.
std::string FileNameFromContentDisposition(const std::string& inValue);

} // namespace Corvane::UpdateManager
