#include "platform/PromptOwnerWindow.h"

#include <atomic>

namespace Corvane::Platform {

namespace {

std::atomic<void*> gOwner{nullptr};

} // namespace

void SetPromptOwnerWindow(void* inNativeHandle)
{
    gOwner = inNativeHandle;
}

void* PromptOwnerWindow()
{
    return gOwner;
}

} // namespace Corvane::Platform
