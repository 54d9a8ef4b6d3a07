#include "common/Utf8Text.h"

#include <Poco/TextIterator.h>
#include <Poco/UTF8Encoding.h>

namespace Corvane {

bool IsUtf8(const std::string& inText)
{
    ::Poco::UTF8Encoding encoding;
    for (::Poco::TextIterator it(inText, encoding), end(inText); it != end; ++it) {
        if (*it < 0) {
            return false;
        }
    }
    return true;
}

} // namespace Corvane
