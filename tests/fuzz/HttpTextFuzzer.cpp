// Text from and for HTTP: a response head as the client reads it (the
// library's parser, then our Content-Disposition, Content-Length and
// Content-Range handling) and the URL helpers on the raw bytes.
#include "updatemanager/src/net/HttpText.h"

#include <Poco/Exception.h>
#include <Poco/Net/HTTPResponse.h>

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

using namespace Corvane::UpdateManager;

namespace {

void CheckRange(const std::string& inValue)
{
    const auto range = ParseContentRange(inValue);
    if (range && (range->first < 0 || range->last < range->first ||
                  (range->total != -1 && range->last >= range->total))) {
        __builtin_trap(); // an accepted range must be satisfiable
    }
}

void ReadResponseHead(const std::string& inText)
{
    std::istringstream head(inText);
    Poco::Net::HTTPResponse response;
    try {
        response.read(head);
    } catch (const Poco::Exception&) {
        return;
    }
    if (response.has("Content-Disposition")) {
        ExtensionOfName(FileNameFromContentDisposition(response.get("Content-Disposition")));
    }
    if (response.has("Content-Length")) {
        // A resume may start anywhere up to the largest file size.
        ParseContentLength(response.get("Content-Length"), 0);
        ParseContentLength(response.get("Content-Length"), INT64_MAX - 1);
    }
    if (response.has("Content-Range")) {
        CheckRange(response.get("Content-Range"));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* inData, std::size_t inSize)
{
    const std::string text(reinterpret_cast<const char*>(inData), inSize);
    ReadResponseHead(text);
    ExtensionOfName(FileNameFromContentDisposition(text));
    EncodeRequestTarget(text);
    RedactUserInfo(text);
    RedactUrlsInText(text);
    UserInfoOf(text);
    ParseContentLength(text, 0);
    CheckRange(text);
    return 0;
}
