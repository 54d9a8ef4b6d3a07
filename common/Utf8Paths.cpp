#include "common/Utf8Paths.h"

#ifdef _WIN32
#include <boost/filesystem/path.hpp>

#include <codecvt>
#include <locale>
#endif

namespace Corvane {

void UseUtf8Paths()
{
#ifdef _WIN32
    // UTF-16 on the wide side, so characters beyond the basic plane keep their pairs.
    static const bool sImbued = [] {
        boost::filesystem::path::imbue(std::locale(std::locale(), new std::codecvt_utf8_utf16<wchar_t>));
        return true;
    }();
    static_cast<void>(sImbued);
#endif
}

namespace {
const bool kUtf8PathsAtStart = (UseUtf8Paths(), true);
} // namespace

} // namespace Corvane
