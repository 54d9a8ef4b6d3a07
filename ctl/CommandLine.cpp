#include "ctl/CommandLine.h"

#include <algorithm>

namespace Corvane::Ctl {

std::string ParsedOptions::Value(const std::string& inName, const std::string& inFallback) const
{
    const auto it = values.find(inName);
    return it == values.end() || it->second.empty() ? inFallback : it->second.back();
}

bool ParsedOptions::Flag(const std::string& inName) const
{
    const auto it = flags.find(inName);
    return it != flags.end() && it->second;
}

namespace {

const OptionSpec* FindSpec(const std::vector<OptionSpec>& inSpecs, const std::string& inName)
{
    const auto it = std::find_if(inSpecs.begin(), inSpecs.end(),
                                 [&inName](const OptionSpec& inSpec) { return inSpec.name == inName; });
    return it == inSpecs.end() ? nullptr : &*it;
}

bool Given(const ParsedOptions& inParsed, const std::string& inName)
{
    return inParsed.values.count(inName) != 0 || inParsed.flags.count(inName) != 0;
}

// Walks the elements once; each step takes an option (with its value) or an operand.
class OptionReader
{
public:
    OptionReader(const std::vector<std::string>& inArguments, const std::vector<OptionSpec>& inSpecs)
        : mArguments(inArguments), mSpecs(inSpecs)
    {
    }

    // False with mError set on the first element that does not fit.
    bool Read()
    {
        for (mAt = 0; mAt < mArguments.size(); ++mAt) {
            const std::string& element = mArguments[mAt];
            if (element.size() > 2 && element.compare(0, 2, "--") == 0) {
                if (!ReadOption(element)) {
                    return false;
                }
            } else {
                mParsed.operands.push_back(element);
            }
        }
        return true;
    }

    ParsedOptions mParsed;
    std::string mError;

private:
    bool ReadOption(const std::string& inElement)
    {
        const std::size_t equals = inElement.find('=');
        const std::string name = inElement.substr(0, equals);
        const OptionSpec* spec = FindSpec(mSpecs, name);
        if (spec == nullptr) {
            return Fail("unknown option \"" + name + "\"");
        }
        if (Given(mParsed, name) && !spec->repeatable) {
            return Fail("\"" + name + "\" given twice");
        }
        if (spec->valueName.empty()) {
            if (equals != std::string::npos) {
                return Fail("\"" + name + "\" takes no value");
            }
            mParsed.flags[name] = true;
            return true;
        }
        std::string value;
        if (equals != std::string::npos) {
            value = inElement.substr(equals + 1);
        } else if (mAt + 1 < mArguments.size()) {
            value = mArguments[++mAt];
        }
        if (value.empty()) {
            return Fail("\"" + name + "\" needs a " + spec->valueName);
        }
        mParsed.values[name].push_back(value);
        return true;
    }

    bool Fail(const std::string& inError)
    {
        mError = inError;
        return false;
    }

    const std::vector<std::string>& mArguments;
    const std::vector<OptionSpec>& mSpecs;
    std::size_t mAt = 0;
};

std::string MissingRequired(const ParsedOptions& inParsed, const std::vector<OptionSpec>& inSpecs)
{
    for (const OptionSpec& spec : inSpecs) {
        if (spec.required && !Given(inParsed, spec.name)) {
            return spec.name + " " + spec.valueName + " is required";
        }
    }
    return {};
}

} // namespace

std::optional<ParsedOptions> ParseOptions(const std::vector<std::string>& inArguments,
                                          const std::vector<OptionSpec>& inSpecs, const std::vector<std::string>& inOperandNames,
                                          std::string& outError)
{
    if (std::find(inArguments.begin(), inArguments.end(), "--help") != inArguments.end()) {
        ParsedOptions help;
        help.help = true;
        return help;
    }
    OptionReader reader(inArguments, inSpecs);
    if (!reader.Read()) {
        outError = reader.mError;
        return std::nullopt;
    }
    const std::vector<std::string>& operands = reader.mParsed.operands;
    if (operands.size() > inOperandNames.size()) {
        outError = "unexpected \"" + operands[inOperandNames.size()] + "\"";
        return std::nullopt;
    }
    if (operands.size() < inOperandNames.size()) {
        outError = inOperandNames[operands.size()] + " is required";
        return std::nullopt;
    }
    outError = MissingRequired(reader.mParsed, inSpecs);
    if (!outError.empty()) {
        return std::nullopt;
    }
    return std::move(reader.mParsed);
}

} // namespace Corvane::Ctl
