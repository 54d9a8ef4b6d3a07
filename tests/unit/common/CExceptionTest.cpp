#include "common/CException.h"

#include <gtest/gtest.h>

TEST(CException, TextEndsWithTheSourcePosition)
{
    EXPECT_STREQ(Corvane::CException("Unknown macro x", "updatemanager/src/scanner/Scanner.cpp", 180).what(),
                 "Unknown macro x(updatemanager/src/scanner/Scanner.cpp:180)");
    try {
        THROW_CEXCEPTION("boom");
    } catch (const Corvane::CException& e) {
        EXPECT_EQ(std::string(e.what()).rfind("boom(tests/unit/common/CExceptionTest.cpp:", 0), 0u) << e.what();
    }
}
