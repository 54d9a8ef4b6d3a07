#pragma once

#include "Corvane/UpdateManager/AnswerVerification.h"
#include "updatemanager/src/trust/TrustStateStore.h"
#include "Corvane/UpdateManager/TrustedKeys.h"

#include <boost/property_tree/ptree_fwd.hpp>

#include <cstddef>
#include <optional>
#include <string>

namespace Corvane::UpdateManager {

// What a build trusts in resources answers. A build that trusts no key takes
// every answer as it is; one that does checks each entry with VerifyAnswer
// against the product's stored floor, logs a refusal on "update_manager" and
// moves the floor up after an accepted answer and after an install. An answer
// whose floor cannot be stored is refused: nothing is taken that a later
// replay could undercut.
// Set up once by the owner before the first request; then only read. Calls
// come on the manager's owner thread.
class AnswerTrust
{
public:
    AnswerTrust() = default;
    // inAffinity names the product's state beside its type and sku.
    AnswerTrust(TrustedKeys inKeys, TrustStateStore inStore, std::string inAffinity);

    bool Enabled() const { return !mKeys.Empty(); }

    // The verdict on the entry answered for the product asked by inSku; when
    // refused, "Refused the answer for SKU: REASON" is logged (REASON
    // "cannot save the product's state" when its floor cannot be stored), and
    // when accepted its "issued" and file names become the product's floor.
    // Accepts everything when not Enabled().
    AnswerVerdict Check(const std::string& inType, const std::string& inSku,
                        const boost::property_tree::ptree& inEntry) const;
    // Notes the version just installed through the updater as the product's floor.
    void NoteInstalled(const std::string& inType, const std::string& inSku, const std::string& inVersion) const;

private:
    TrustStateKey KeyOf(const std::string& inType, const std::string& inSku) const;
    static AnswerVerdict Refused(const std::string& inSku, AnswerVerdict ioVerdict, const TrustFloor& inFloor);

    TrustedKeys mKeys;
    TrustStateStore mStore{boost::filesystem::path()};
    std::string mAffinity;
};

// The trust of keys given as the build settings give them (";"-separated
// base64 of raw Ed25519 keys) with the product's state in the user's folder
// under inAffinity; one that takes every answer for no key; none when the
// keys or their threshold are not usable.
std::optional<AnswerTrust> ReadAnswerTrust(const std::string& inKeys, std::size_t inThreshold,
                                           const std::string& inAffinity);

} // namespace Corvane::UpdateManager
