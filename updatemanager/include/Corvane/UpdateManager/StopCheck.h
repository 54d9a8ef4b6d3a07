#pragma once

#include <functional>

namespace Corvane::UpdateManager {

// Asked by long work (network waits, hashing) between slices of at most a
// quarter second: true ends the work early. Called on the working thread; an
// empty check never stops.
using StopCheck = std::function<bool()>;

inline bool StopAsked(const StopCheck& inCheck)
{
    return inCheck && inCheck();
}

} // namespace Corvane::UpdateManager
