#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace Corvane::UpdateManager {

// The keys a build trusts and how many of them must sign an answer.
// Plain data, set once at start; read from any thread after.
struct TrustedKeys {
    std::vector<std::string> rawKeys; // 32 bytes each
    std::size_t threshold = 1;

    bool Empty() const { return rawKeys.empty(); }
};

// Reads the build setting: ";"-separated strict base64 raw 32-byte public keys
// (empty items, as after a trailing ";", are skipped). False, with outKeys
// unchanged, when any item is not such a key.
bool ParseTrustedKeys(const std::string& inSetting, std::vector<std::string>& outKeys);

// The keys of the setting with their threshold: false, with outKeys unchanged,
// when a key does not parse, the threshold is 0 or keys are fewer than it.
bool ReadTrustedKeys(const std::string& inSetting, std::size_t inThreshold, TrustedKeys& outKeys);

} // namespace Corvane::UpdateManager
