#include "common/StlUtils.h"

#include <gtest/gtest.h>

#include <list>
#include <vector>

TEST(StlUtilsJoin, JoinsWithTheSeparator)
{
    const std::vector<std::string> texts{"a", "b", "c"};
    EXPECT_EQ(stlutils::join(";", texts), "a;b;c");
    EXPECT_EQ(stlutils::join(", ", texts.begin() + 1, texts.end()), "b, c");
    EXPECT_EQ(stlutils::join(";", std::vector<std::string>{}), "");
    EXPECT_EQ(stlutils::join(";", std::list<std::string>{"x"}), "x");
}

TEST(StlUtilsJoin, EndBeforeBeginThrows)
{
    const std::vector<std::string> texts{"a", "b"};
    try {
        stlutils::join(";", texts.end(), texts.begin());
        FAIL() << "no exception";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "stlutils::join : end must be reachable from begin");
    }
}
