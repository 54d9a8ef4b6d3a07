#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Corvane::Ctl {

// A JSON object written member by member in the order added, on one line.
// Strings are escaped by Poco. Plain value; one thread.
class JsonObject
{
public:
    JsonObject& Add(const std::string& inName, const std::string& inValue);
    JsonObject& Add(const std::string& inName, const char* inValue) { return Add(inName, std::string(inValue)); }
    JsonObject& Add(const std::string& inName, bool inValue);
    JsonObject& Add(const std::string& inName, std::uint64_t inValue);
    // The text, or null when there is none.
    JsonObject& Add(const std::string& inName, const std::optional<std::string>& inValue);
    // A value already in JSON (an object or an array of them).
    JsonObject& AddJson(const std::string& inName, const std::string& inJson);

    std::string Text() const { return "{" + mMembers + "}"; }

private:
    std::string mMembers;
};

// The objects as one JSON array, in order.
std::string JsonArray(const std::vector<JsonObject>& inObjects);

} // namespace Corvane::Ctl
