#pragma once

#include <exception>
#include <string>

namespace Corvane {

// The system's own exception; its text ends with the source position of the throw.
class CException : public std::exception
{
public:
    CException(const std::string& inMsg, const std::string& inSourceFile, int inLine);

    const char* what() const noexcept override;

private:
    std::string mWhat;
};

} // namespace Corvane

#define THROW_CEXCEPTION(inMsg) throw ::Corvane::CException((inMsg), __FILE__, __LINE__)
