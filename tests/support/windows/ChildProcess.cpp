// The child-process helpers that the Windows test programs use, through
// Poco's process calls (no fork there).
#include "tests/support/ChildProcess.h"

#include <Poco/Exception.h>
#include <Poco/Pipe.h>
#include <Poco/PipeStream.h>
#include <Poco/Process.h>

#include <iterator>

namespace TestSupport {

ChildResult RunProgram(const std::vector<std::string>& inArguments)
{
    ChildResult result;
    try {
        Poco::Pipe output;
        const std::vector<std::string> arguments(inArguments.begin() + 1, inArguments.end());
        Poco::ProcessHandle child = Poco::Process::launch(inArguments.front(), arguments, nullptr, &output, nullptr);
        Poco::PipeInputStream stream(output);
        // Read as text: the child's text-mode output ends its lines with CR LF.
        for (std::istreambuf_iterator<char> c(stream), end; c != end; ++c) {
            if (*c != '\r') result.output += *c;
        }
        result.exitCode = child.wait();
    } catch (const Poco::Exception&) {
        result.exitCode = -1;
    }
    return result;
}

} // namespace TestSupport
