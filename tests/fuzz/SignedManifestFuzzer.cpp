// A signed answer entry: the bytes as a manifest payload, then as an entry
// whose "signed" envelope is checked against a trusted key, and, when they
// are a manifest, compared with themselves read as an entry.
#include "common/ReadJson.h"
#include "Corvane/UpdateManager/AnswerVerification.h"
#include "updatemanager/src/trust/EntryAgreement.h"
#include "Corvane/UpdateManager/SignedManifest.h"

#include <boost/property_tree/json_parser.hpp>

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

using namespace Corvane::UpdateManager;

namespace {

// RFC 8032's first test key: nothing here is signed by it, so the checks
// after the envelope are reached through ParseManifest alone.
const TrustedKeys& Keys()
{
    static const TrustedKeys keys{{std::string("\xd7\x5a\x98\x01\x82\xb1\x0a\xb7\xd5\x4b\xfe\xd3\xc9\x64\x07\x3a"
                                               "\x0e\xe1\x72\xf3\xda\xa6\x23\x25\xaf\x02\x1a\x68\xf7\x07\x51\x1a",
                                               32)},
                                  1};
    return keys;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* inData, std::size_t inSize)
{
    const std::string bytes(reinterpret_cast<const char*>(inData), inSize);
    SignedManifest manifest;
    std::string error;
    const bool isManifest = ParseManifest(bytes, manifest, error) == ManifestParse::Read;

    boost::property_tree::ptree entry;
    try {
        std::istringstream text(bytes);
        Corvane::ReadJson(text, entry);
    } catch (const boost::property_tree::json_parser_error&) {
        return 0;
    }
    UtcSeconds now;
    ParseUtcTime("2027-01-01T00:00:00Z", now);
    VerifyAnswer(Keys(), {"soft", "sample-product"}, now, {"2026-12-01T12:00:00Z", "1.0.0"}, entry);
    if (isManifest) {
        FirstDisagreement(entry, manifest);
    }
    return 0;
}
