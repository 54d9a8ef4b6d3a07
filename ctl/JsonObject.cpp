#include "ctl/JsonObject.h"

#include <Poco/JSONString.h>

namespace Corvane::Ctl {

namespace {

std::string Quoted(const std::string& inText)
{
    return Poco::toJSON(inText, Poco::JSON_WRAP_STRINGS);
}

} // namespace

JsonObject& JsonObject::AddJson(const std::string& inName, const std::string& inJson)
{
    if (!mMembers.empty()) {
        mMembers += ", ";
    }
    mMembers += Quoted(inName) + ": " + inJson;
    return *this;
}

JsonObject& JsonObject::Add(const std::string& inName, const std::string& inValue)
{
    return AddJson(inName, Quoted(inValue));
}

JsonObject& JsonObject::Add(const std::string& inName, bool inValue)
{
    return AddJson(inName, inValue ? "true" : "false");
}

JsonObject& JsonObject::Add(const std::string& inName, std::uint64_t inValue)
{
    return AddJson(inName, std::to_string(inValue));
}

JsonObject& JsonObject::Add(const std::string& inName, const std::optional<std::string>& inValue)
{
    return inValue ? Add(inName, *inValue) : AddJson(inName, "null");
}

std::string JsonArray(const std::vector<JsonObject>& inObjects)
{
    std::string text;
    for (const JsonObject& object : inObjects) {
        text += (text.empty() ? "" : ", ") + object.Text();
    }
    return "[" + text + "]";
}

} // namespace Corvane::Ctl
