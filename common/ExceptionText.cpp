#include "common/ExceptionText.h"

#include <Poco/Exception.h>

namespace Corvane {

std::string DescribeException(const std::exception& inException)
{
    if (const auto* poco = dynamic_cast<const ::Poco::Exception*>(&inException)) {
        return poco->displayText();
    }
    return inException.what();
}

} // namespace Corvane
