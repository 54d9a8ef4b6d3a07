// updater-publish: writes the static resources tree of a release.
#include "tools/publish/KeyCommands.h"
#include "tools/publish/PublishOptions.h"
#include "tools/publish/ReleasePublisher.h"
#include "tools/publish/ReleaseResigner.h"

#include <cstdlib>
#include <iostream>

namespace {

using namespace Corvane::Publish;

// The passphrase of encrypted keys, from the environment (empty is none); never printed.
std::optional<std::string> Passphrase()
{
    const char* passphrase = std::getenv("UPDATER_SIGN_KEY_PASSPHRASE");
    return passphrase && *passphrase ? std::optional<std::string>(passphrase) : std::nullopt;
}

void PrintExpiry(const std::string& inExpiry, std::size_t inKeys)
{
    if (!inExpiry.empty()) {
        std::cout << "Signed with " << inKeys << (inKeys == 1 ? " key" : " keys") << "; the signature expires "
                  << inExpiry << std::endl;
    }
}

int Run(const PublishCommand& inCommand)
{
    switch (inCommand.action) {
    case PublishAction::Help:
        std::cout << PublishUsage();
        return 0;
    case PublishAction::GenerateKey:
        std::cout << GenerateKeyFile(inCommand.keyFile, Passphrase()) << std::endl;
        std::cerr << "Wrote the new private key " << inCommand.keyFile
                  << "; keep it secret. Its public key is printed above." << std::endl;
        return 0;
    case PublishAction::PrintPublicKey:
        std::cout << PublicKeyOfFile(inCommand.keyFile, Passphrase()) << std::endl;
        return 0;
    case PublishAction::Publish:
        break;
    }
    Release release = inCommand.release;
    release.signKeyPassphrase = Passphrase();
    if (release.resign) {
        ReleaseResigner resigner(release);
        const auto answer = resigner.Resign();
        std::cout << "Signed " << release.sku << " " << release.version << " again: " << answer.string() << std::endl;
        PrintExpiry(resigner.Expiry(), release.signKeys.size());
        return 0;
    }
    ReleasePublisher publisher(release);
    const auto answer = publisher.Publish();
    std::cout << "Published " << release.sku << " " << release.version << ": " << answer.string() << std::endl;
    PrintExpiry(publisher.Expiry(), release.signKeys.size());
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    try {
        return Run(ParsePublishCommand(std::vector<std::string>(argv + 1, argv + argc)));
    } catch (const PublishError& e) {
        std::cerr << "updater-publish: " << e.what() << "\n" << PublishUsage();
        return 2;
    }
}
