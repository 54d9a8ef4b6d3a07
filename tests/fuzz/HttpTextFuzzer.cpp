// Text from and for HTTP: a response head as the client reads it (the
// library's parser, then our Content-Disposition and extension handling) and
// the URL helpers on the raw bytes.
#include "updatemanager/src/download/HttpText.h"

#include <Poco/Exception.h>
#include <Poco/Net/HTTPResponse.h>

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

using namespace Corvane::UpdateManager;

namespace {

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
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* inData, std::size_t inSize)
{
    const std::string text(reinterpret_cast<const char*>(inData), inSize);
    ReadResponseHead(text);
    ExtensionOfName(FileNameFromContentDisposition(text));
    EncodeRequestTarget(text);
    RedactUserInfo(text);
    return 0;
}
