#pragma once

#include "tools/publish/Release.h"

#include <string>
#include <vector>

namespace Corvane::Publish {

// Reads the command line of updater-publish into a release; throws
// PublishError with the reason when it is incomplete or wrong.
Release ParsePublishOptions(const std::vector<std::string>& inArguments);

const char* PublishUsage();

} // namespace Corvane::Publish
