#include "platform/Environment.h"

#include <unistd.h>

#include <cstdlib>
#include <strings.h>

extern char** environ;

namespace Corvane::Platform {

bool GetEnvironmentValue(const std::string& inName, std::string& outValue)
{
    if (inName.empty() || inName.find('=') != std::string::npos) {
        return false;
    }
    if (const char* exact = std::getenv(inName.c_str())) {
        outValue = exact;
        return true;
    }
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        if (::strncasecmp(*entry, inName.c_str(), inName.size()) == 0 && (*entry)[inName.size()] == '=') {
            outValue = *entry + inName.size() + 1;
            return true;
        }
    }
    return false;
}

bool GetEnvironmentValueExactCase(const std::string& inName, std::string& outValue)
{
    if (inName.empty() || inName.find('=') != std::string::npos) {
        return false;
    }
    const char* value = std::getenv(inName.c_str());
    if (value == nullptr) {
        return false;
    }
    outValue = value;
    return true;
}

} // namespace Corvane::Platform
