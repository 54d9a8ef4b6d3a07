#include "updatemanager/src/trust/AnswerTrust.h"

#include "common/CLog.h"
#include "common/LogChannels.h"
#include "updatemanager/src/trust/UtcTime.h"

#include <utility>

namespace Corvane::UpdateManager {

AnswerTrust::AnswerTrust(TrustedKeys inKeys, TrustStateStore inStore, std::string inAffinity)
    : mKeys(std::move(inKeys)), mStore(std::move(inStore)), mAffinity(std::move(inAffinity))
{
}

AnswerVerdict AnswerTrust::Check(const std::string& inType, const std::string& inSku,
                                 const boost::property_tree::ptree& inEntry) const
{
    if (!Enabled()) {
        AnswerVerdict verdict;
        verdict.accepted = true;
        return verdict;
    }
    const TrustStateKey key = KeyOf(inType, inSku);
    TrustFloor floor = mStore.Load(key);
    AnswerVerdict verdict = VerifyAnswer(mKeys, AnswerRequest{inType, inSku}, UtcNow(), floor, inEntry);
    if (!verdict.accepted) {
        CLOG(LogChannels::kUpdateManager, LogLevels::Error, "Refused the answer for " << inSku << ": " << verdict.refusal);
        return verdict;
    }
    if (floor.issued != verdict.manifest.issued) {
        floor.issued = verdict.manifest.issued;
        mStore.Save(key, floor);
    }
    return verdict;
}

void AnswerTrust::NoteInstalled(const std::string& inType, const std::string& inSku,
                                const std::string& inVersion) const
{
    if (!Enabled() || inVersion.empty()) {
        return;
    }
    const TrustStateKey key = KeyOf(inType, inSku);
    TrustFloor floor = mStore.Load(key);
    floor.installedVersion = inVersion;
    mStore.Save(key, floor);
}

TrustStateKey AnswerTrust::KeyOf(const std::string& inType, const std::string& inSku) const
{
    return TrustStateKey{inType, inSku, mAffinity};
}

} // namespace Corvane::UpdateManager
