#include "Corvane/UpdateManager/PropertyTreeValue.h"

#include <boost/property_tree/ptree.hpp>

#include <gtest/gtest.h>

#include <utility>

namespace Corvane {
namespace {

PropertyTreeValue WithKey(const char* inValue)
{
    PropertyTreeValue value;
    value->put("key", inValue);
    return value;
}

TEST(PropertyTreeValue, CopiesOwnTheirTree)
{
    PropertyTreeValue original = WithKey("first");
    PropertyTreeValue copy(original);
    PropertyTreeValue assigned;
    assigned = original;
    original->put("key", "changed");
    EXPECT_EQ(copy->get<std::string>("key"), "first");
    EXPECT_EQ(assigned->get<std::string>("key"), "first");
}

TEST(PropertyTreeValue, MovedFromHoldsAnEmptyTree)
{
    PropertyTreeValue original = WithKey("first");
    PropertyTreeValue moved(std::move(original));
    EXPECT_EQ(moved->get<std::string>("key"), "first");
    EXPECT_TRUE(original->empty()); // NOLINT(bugprone-use-after-move): the state asserted
    PropertyTreeValue target = WithKey("second");
    target = std::move(moved);
    EXPECT_EQ(target->get<std::string>("key"), "first");
    moved->put("key", "reused"); // NOLINT(bugprone-use-after-move)
    EXPECT_EQ(moved->get<std::string>("key"), "reused");
}

} // namespace
} // namespace Corvane
