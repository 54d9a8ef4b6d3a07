#pragma once

#include <array>
#include <atomic>
#include <cstddef>

namespace Corvane::UpdateManager {

// A lock-free ring for exactly one producer thread and one consumer thread.
// One slot always stays free, so it holds at most kSlots - 1 values. The two
// indices sit on separate cache lines so that the threads do not contend.
template <class T, std::size_t kSlots>
class SpscRing
{
    static_assert(kSlots >= 2, "a ring needs a free slot besides its values");

public:
    static constexpr std::size_t kCapacity = kSlots - 1;

    // Producer side: false when the ring is full.
    bool Push(const T& inValue)
    {
        const std::size_t write = mWrite.load();
        const std::size_t next = Next(write);
        if (next == mRead.load()) {
            return false;
        }
        mSlots[write] = inValue;
        mWrite.store(next);
        return true;
    }

    // Consumer side: false when the ring is empty.
    bool Pop(T& outValue)
    {
        const std::size_t read = mRead.load();
        if (read == mWrite.load()) {
            return false;
        }
        outValue = mSlots[read];
        mRead.store(Next(read));
        return true;
    }

private:
    static std::size_t Next(std::size_t inIndex) { return inIndex + 1 == kSlots ? 0 : inIndex + 1; }

    std::array<T, kSlots> mSlots{};
    alignas(64) std::atomic<std::size_t> mWrite{0};
    alignas(64) std::atomic<std::size_t> mRead{0};
};

} // namespace Corvane::UpdateManager
