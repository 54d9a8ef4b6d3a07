#include "platform/SystemError.h"

#include <cerrno>
#include <cstring>

namespace Corvane::Platform {

std::string SystemErrorText(int inCode)
{
    char buffer[256] = {};
    // The GNU form returns the text, in the buffer or a static one.
    return strerror_r(inCode, buffer, sizeof buffer);
}

bool IsTransientFileError(int inCode)
{
    return inCode == ETXTBSY;
}

int HeldFileErrorCode()
{
    return ETXTBSY;
}

} // namespace Corvane::Platform
