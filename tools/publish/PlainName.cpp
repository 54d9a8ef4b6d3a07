#include "tools/publish/PlainName.h"

#include "tools/publish/ReleasePublisher.h"

#include <regex>

namespace Corvane::Publish {

bool IsPlainName(const std::string& inName)
{
    static const std::regex kPlain("[A-Za-z0-9_~+-][A-Za-z0-9._~+-]*");
    return std::regex_match(inName, kPlain) && inName != "." && inName != "..";
}

void RequirePlain(const std::string& inWhat, const std::string& inName)
{
    if (!IsPlainName(inName)) {
        throw PublishError(inWhat + " \"" + inName +
                           "\" must be made of letters, digits and . _ ~ + - only, so that it needs no escaping in a URL");
    }
}

} // namespace Corvane::Publish
