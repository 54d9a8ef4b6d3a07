#include "platform/WindowsCommandLine.h"

namespace Corvane::Platform {

namespace {

bool IsArgumentBlank(char inChar)
{
    return inChar == ' ' || inChar == '\t';
}

// The program name ends at the closing quote, or at the first blank when unquoted.
std::size_t ReadProgramName(const std::string& inLine, std::string& outName)
{
    std::size_t pos = 0;
    if (!inLine.empty() && inLine[0] == '"') {
        const std::size_t close = inLine.find('"', 1);
        const std::size_t end = close == std::string::npos ? inLine.size() : close;
        outName = inLine.substr(1, end - 1);
        pos = close == std::string::npos ? end : close + 1;
    } else {
        while (pos < inLine.size() && !IsArgumentBlank(inLine[pos])) {
            ++pos;
        }
        outName = inLine.substr(0, pos);
    }
    return pos;
}

// Reads one argument starting at inPos (not a blank); returns the position after it.
std::size_t ReadArgument(const std::string& inLine, std::size_t inPos, std::string& outArg)
{
    bool quoted = false;
    std::size_t pos = inPos;
    while (pos < inLine.size() && (quoted || !IsArgumentBlank(inLine[pos]))) {
        if (inLine[pos] == '\\') {
            std::size_t count = 0;
            while (pos < inLine.size() && inLine[pos] == '\\') {
                ++count;
                ++pos;
            }
            const bool beforeQuote = pos < inLine.size() && inLine[pos] == '"';
            outArg.append(beforeQuote ? count / 2 : count, '\\');
            if (beforeQuote && count % 2 == 1) {
                outArg += '"';
                ++pos;
            }
        } else if (inLine[pos] == '"') {
            if (quoted && pos + 1 < inLine.size() && inLine[pos + 1] == '"') {
                outArg += '"'; // "" inside quotes is a literal quote
                pos += 2;
            } else {
                quoted = !quoted;
                ++pos;
            }
        } else {
            outArg += inLine[pos++];
        }
    }
    return pos;
}

} // namespace

std::string JoinCommandLine(const std::vector<std::string>& inArguments)
{
    std::string line;
    for (std::size_t i = 0; i < inArguments.size(); ++i) {
        if (i > 0) {
            line += ' ';
        }
        line += inArguments[i];
    }
    return line;
}

std::vector<std::string> SplitCommandLine(const std::string& inCommandLine)
{
    std::vector<std::string> arguments;
    if (inCommandLine.empty()) {
        return arguments;
    }
    std::string programName;
    std::size_t pos = ReadProgramName(inCommandLine, programName);
    arguments.push_back(programName);
    while (true) {
        while (pos < inCommandLine.size() && IsArgumentBlank(inCommandLine[pos])) {
            ++pos;
        }
        if (pos >= inCommandLine.size()) {
            break;
        }
        std::string argument;
        pos = ReadArgument(inCommandLine, pos, argument);
        arguments.push_back(argument);
    }
    return arguments;
}

} // namespace Corvane::Platform
