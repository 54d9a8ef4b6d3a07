#include "platform/SystemCertificates.h"

namespace Corvane::Platform {

std::vector<std::string> SystemStoreCertificates(const std::string&)
{
    return {};
}

} // namespace Corvane::Platform
