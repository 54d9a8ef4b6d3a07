#include "platform/ThreadName.h"

#include <pthread.h>

#include <string>

namespace Corvane::Platform {

void NameCurrentThread(const char* inName)
{
    // Longer names are refused whole, so cut them to what fits.
    constexpr std::size_t kMaxNameBytes = 15;
    const std::string name = std::string(inName).substr(0, kMaxNameBytes);
    pthread_setname_np(pthread_self(), name.c_str());
}

} // namespace Corvane::Platform
