#include "common/CSingleton.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

std::atomic<int> gConstructions{0};

// Slow to build, so that two first callers overlap.
class SlowThing : public CSingleton<SlowThing>
{
public:
    SlowThing()
    {
        ++gConstructions;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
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
    std::thread b([&second] { second = &SlowThing::Instance(); });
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
