/*
 * Packs a dotted version into one 64-bit number, 16 bits a field with the first on top, so
 * versions compare as integers. Fewer than two fields, or a bad one among the first four, give 0,
 * just as "0.0" does.
 */
#include "Corvane/UpdateManager/VersionNumber.h"

#include <optional>
#include <sstream>
#include <vector>

namespace Corvane::UpdateManager {

namespace {

// One field: decimal digits with an optional sign; a minus wraps modulo 65536.
std::optional<std::uint16_t> ReadField(const std::string& inField)
{
    std::size_t pos = 0;
    bool negative = false;
    if (!inField.empty() && (inField[0] == '+' || inField[0] == '-')) {
        negative = inField[0] == '-';
        pos = 1;
    }
    // Catches an empty field and a lone sign.
    if (pos >= inField.size()) {
        return std::nullopt;
    }
    std::uint32_t value = 0;
    for (; pos < inField.size(); ++pos) {
        const char c = inField[pos];
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + static_cast<std::uint32_t>(c - '0');
        // Checked after each digit, so value stays below 655360 and cannot overflow.
        if (value > 0xFFFF) {
            return std::nullopt;
        }
    }
    // "-1" gives 65535; the mask turns the 0x10000 of "-0" into 0.
    return static_cast<std::uint16_t>(negative ? (0x10000 - value) & 0xFFFF : value);
}

} // namespace

std::uint64_t VersionNumber(const std::string& inVersion)
{
    std::vector<std::string> fields;
    std::istringstream stream(inVersion);
    for (std::string field; std::getline(stream, field, '.');) {
        fields.push_back(field);
    }
    if (!inVersion.empty() && inVersion.back() == '.') {
        fields.emplace_back(); // getline drops a trailing empty field
    }
    if (fields.size() < 2) {
        return 0;
    }
    std::uint64_t number = 0;
    // Missing fields count as 0 and those after the fourth are ignored: "1.2" gives
    // 0x0001000200000000.
    for (std::size_t i = 0; i < 4; ++i) {
        std::uint16_t value = 0;
        if (i < fields.size()) {
            const std::optional<std::uint16_t> field = ReadField(fields[i]);
            if (!field) {
                return 0;
            }
            value = *field;
        }
        number = (number << 16) | value;
    }
    return number;
}

} // namespace Corvane::UpdateManager
