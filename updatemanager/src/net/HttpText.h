#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace Corvane::UpdateManager {

// Percent-encodes a request target once more: unreserved characters and the
// URI delimiters / ? = & # : @ + stay, everything else becomes %XX.
std::string EncodeRequestTarget(const std::string& inTarget);

// The URL with its user information (and so any password) replaced by
// "***", for logs: "http://***@host/x". The user information runs to the
// authority's last '@' (to the URL's last '@' when a raw '/', '?' or '#' in
// it leaves a URL that does not parse).
std::string RedactUserInfo(const std::string& inUrl);

// The user information of a URL as written (still percent-encoded): all of
// the authority before its last '@'; empty without one.
std::string UserInfoOf(const std::string& inUrl);

// inText with every "scheme://" URL in it redacted as RedactUserInfo does,
// for logging a server's answer (JSON's "\/" read as '/').
std::string RedactUrlsInText(const std::string& inText);

// ".ext" of a file name from its last full stop; empty without one, and for "." and "..".
std::string ExtensionOfName(const std::string& inName);

// The file name of a Content-Disposition value, or empty.
std::string FileNameFromContentDisposition(const std::string& inValue);

// The length a non-empty Content-Length value announces for a body that
// starts at byte inStart of its resource: a plain decimal number (blanks
// around it allowed) whose end, inStart + length, fits in a signed 64-bit
// value. Nothing for any other value.
std::optional<std::int64_t> ParseContentLength(const std::string& inValue, std::int64_t inStart);

// A Content-Range value "bytes FIRST-LAST/TOTAL" or "bytes FIRST-LAST/*".
struct ContentRange {
    std::int64_t first = 0;
    std::int64_t last = 0;
    std::int64_t total = -1; // -1 when the server gives "*"
};

// The byte range a Content-Range value names; nothing when it names no
// satisfiable range (a "*" range, last before first, last past the total).
std::optional<ContentRange> ParseContentRange(const std::string& inValue);

} // namespace Corvane::UpdateManager
