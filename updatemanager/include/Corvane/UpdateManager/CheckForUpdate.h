#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace Corvane::UpdateManager {

// One product to ask the resources server about.
struct CheckRequest {
    std::string sku;
    std::string type = "soft";
    std::string installedVersion = "0.0";
    std::string serverUrl;
    // Sent with the request as they are (the affinity header among them).
    std::map<std::string, std::string> headers;
    // A signed build's public keys (";"-separated base64 of raw Ed25519 keys,
    // as the build settings give them) and how many of them must sign an
    // answer. With no key the answer is taken unsigned.
    std::string trustedKeys;
    std::size_t signatureThreshold = 1;
    // Names the product's trust state beside its type and sku, as the
    // updater's affinity does: a check and the updater then hold one floor.
    std::string affinity;
};

struct CheckResult {
    // The server's version is above the installed one (by VersionNumber).
    bool updateAvailable = false;
    std::string latestVersion;
    std::uint64_t size = 0;
    std::string permalink;
    // The answer's release notes (HTML), when it has any.
    std::optional<std::string> releaseNotes;
    // The answer passed the trust step of a request with keys.
    bool isSigned = false;
    // Empty when the answer was had and accepted; else why not, one line
    // (for a refused answer "Refused the answer for SKU: REASON").
    std::string error;
};

// Makes the updater's own resources request for the product (same headers,
// proxies, TLS and, with keys, trust step and per-product trust state) and
// compares the answer's version with the installed one. Downloads nothing.
// Logs as the updater does. Any thread; one call at a time per product.
CheckResult CheckForUpdate(const CheckRequest& inRequest);

} // namespace Corvane::UpdateManager
