#pragma once

#include "ctl/Command.h"

#include <map>
#include <string>
#include <vector>

namespace Corvane::Ctl {

inline const std::string kServerOption = "--server";
inline const std::string kAffinityOption = "--affinity";
inline const std::string kJsonOption = "--json";

// The options every command takes, after its own.
const std::vector<OptionSpec>& CommonOptions();

// The resources server asked: --server, else the build's default.
std::string ServerUrl(const CommandContext& inContext);

// The request headers the updater sends: the affinity header when --affinity is given.
std::map<std::string, std::string> RequestHeaders(const CommandContext& inContext);

} // namespace Corvane::Ctl
