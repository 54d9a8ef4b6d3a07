#pragma once

#include "tools/publish/Release.h"

#include <string>
#include <vector>

namespace Corvane::Publish {

// The longest --valid-days accepted: ten years.
inline constexpr int kMaxValidDays = 3650;

enum class PublishAction { Publish, GenerateKey, PrintPublicKey, Help };

// What updater-publish was asked to do: publish or re-sign the release, or
// work on one key file.
struct PublishCommand {
    PublishAction action = PublishAction::Publish;
    Release release; // for Publish; release.resign for a re-signing
    std::string keyFile; // for GenerateKey and PrintPublicKey
};

// Reads the whole command line; throws PublishError as below.
PublishCommand ParsePublishCommand(const std::vector<std::string>& inArguments);

// Reads the command line of updater-publish into a release; throws
// PublishError with the reason when it is incomplete or wrong.
Release ParsePublishOptions(const std::vector<std::string>& inArguments);

const char* PublishUsage();

} // namespace Corvane::Publish
