#include "platform/ProcessOverlay.h"

#include "platform/windows/WideText.h"

#include <windows.h>
#include <process.h>

namespace Corvane::Platform {

namespace {

// A null-terminated vector of the elements; the C runtime joins them with
// single spaces into the child's command line and adds no quotes.
template <typename Char>
class ArgumentVector
{
public:
    explicit ArgumentVector(std::vector<std::basic_string<Char>> inElements)
        : mElements(std::move(inElements))
    {
        for (const auto& element : mElements) {
            mPointers.push_back(element.c_str());
        }
        mPointers.push_back(nullptr);
    }

    const Char* const* Vector() const { return mPointers.data(); }

private:
    std::vector<std::basic_string<Char>> mElements;
    std::vector<const Char*> mPointers;
};

std::vector<std::wstring> Utf8ToWide(const std::vector<std::string>& inTexts)
{
    std::vector<std::wstring> wide;
    for (const std::string& text : inTexts) {
        wide.push_back(Windows::ToWide(text, CP_UTF8));
    }
    return wide;
}

} // namespace

// The relaunch list comes from the process's own command line in UTF-8, so
// the wide call hands every character on; the runtime starts the program as
// a new process and ends this one with exit code 0.
void ReplaceProcess(const std::string& inPath, const std::vector<std::string>& inArguments)
{
    const ArgumentVector<wchar_t> arguments(Utf8ToWide(inArguments));
    _wexecv(Windows::ToWide(inPath, CP_UTF8).c_str(), arguments.Vector());
}

} // namespace Corvane::Platform
