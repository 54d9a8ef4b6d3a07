#include "updatemanager/src/trust/AnswerTrust.h"

#include "common/CLog.h"
#include "common/LogChannels.h"
#include "Corvane/UpdateManager/UtcTime.h"

#include <utility>

namespace Corvane::UpdateManager {

namespace {

// The names the manifest's files are stored under: the installer's, then each component's.
std::vector<std::string> FilesOf(const SignedManifest& inManifest)
{
    std::vector<std::string> files{inManifest.installer.name};
    for (const ManifestComponent& component : inManifest.components) {
        files.push_back(component.file.name);
    }
    return files;
}

} // namespace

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
        return Refused(inSku, std::move(verdict), floor);
    }
    TrustFloor raised = floor;
    raised.issued = verdict.manifest.issued;
    raised.files = FilesOf(verdict.manifest);
    if ((raised.issued != floor.issued || raised.files != floor.files) && !mStore.Save(key, raised)) {
        verdict.accepted = false;
        verdict.refusal = "cannot save the product's state";
        // The state will not name this answer's files for a later run: they go now too.
        TrustFloor named = floor;
        named.files.insert(named.files.end(), raised.files.begin(), raised.files.end());
        return Refused(inSku, std::move(verdict), named);
    }
    return verdict;
}

AnswerVerdict AnswerTrust::Refused(const std::string& inSku, AnswerVerdict ioVerdict, const TrustFloor& inFloor)
{
    CLOG(LogChannels::kUpdateManager, LogLevels::Error, "Refused the answer for " << inSku << ": " << ioVerdict.refusal);
    ioVerdict.manifest = SignedManifest();
    ioVerdict.unvouchedFiles = inFloor.files;
    return ioVerdict;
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

std::optional<AnswerTrust> ReadAnswerTrust(const std::string& inKeys, std::size_t inThreshold,
                                           const std::string& inAffinity)
{
    TrustedKeys keys;
    if (!ReadTrustedKeys(inKeys, inThreshold, keys)) {
        return std::nullopt;
    }
    if (keys.Empty()) {
        return AnswerTrust();
    }
    return AnswerTrust(std::move(keys), TrustStateStore(TrustStateStore::DefaultFolder()), inAffinity);
}

} // namespace Corvane::UpdateManager
