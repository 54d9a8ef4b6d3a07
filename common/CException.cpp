#include "common/CException.h"

namespace Corvane {

CException::CException(const std::string& inMsg, const std::string& inSourceFile, int inLine)
    : mWhat(inMsg + "(" + inSourceFile + ":" + std::to_string(inLine) + ")")
{
}

const char* CException::what() const noexcept
{
    return mWhat.c_str();
}

} // namespace Corvane
