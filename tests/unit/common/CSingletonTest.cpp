#include "common/CSingleton.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

std::atomic<int> gConstructions{0};
std::atomic<bool> gSecondCalling{false};

// Until inDone, or inLimit at most; whether inDone came.
template <class Done>
bool WaitUntil(Done inDone, std::chrono::milliseconds inLimit)
{
    const auto deadline = std::chrono::steady_clock::now() + inLimit;
    while (!inDone() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::yield();
    }
    return inDone();
}

// The first build holds until the second caller is in Instance, then gives
// a second build the time to begin: the two calls overlap.
class SlowThing : public CSingleton<SlowThing>
{
public:
    SlowThing()
    {
        ++gConstructions;
        EXPECT_TRUE(WaitUntil([] { return gSecondCalling.load(); }, std::chrono::seconds(10)));
        WaitUntil([] { return gConstructions > 1; }, std::chrono::milliseconds(100));
    }
};

std::atomic<int> gLiveCounted{0};

// Counts the instances alive.
class Counted : public CSingleton<Counted>
{
public:
    Counted() { ++gLiveCounted; }
    ~Counted() override { --gLiveCounted; }
};

} // namespace

TEST(CSingleton, TwoThreadsGetOneInstance)
{
    SlowThing* first = nullptr;
    SlowThing* second = nullptr;
    std::thread a([&first] { first = &SlowThing::Instance(); });
    std::thread b([&second] {
        // Only once the first caller is building the instance.
        EXPECT_TRUE(WaitUntil([] { return gConstructions > 0; }, std::chrono::seconds(10)));
        gSecondCalling = true;
        second = &SlowThing::Instance();
    });
    a.join();
    b.join();
    EXPECT_EQ(gConstructions, 1);
    EXPECT_EQ(first, second);
    SlowThing::Destroy();
    SlowThing::Instance();
    EXPECT_EQ(gConstructions, 2) << "Instance after Destroy creates a new one";
    SlowThing::Destroy();
}

TEST(CSingleton, DestroyWithoutInstanceMakesNoneAndLeavesTheNextOneWorking)
{
    Counted::Destroy();
    Counted::Destroy();
    EXPECT_EQ(gLiveCounted, 0) << "Destroy made an instance";
    Counted& made = Counted::Instance();
    EXPECT_EQ(&made, &Counted::Instance());
    EXPECT_EQ(gLiveCounted, 1);
    Counted::Destroy();
    EXPECT_EQ(gLiveCounted, 0) << "the instance made afterwards is destroyed";
}
