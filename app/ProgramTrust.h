#pragma once

#include <cstddef>

namespace Corvane::Updater {

// The keys an updater program trusts and how many of them must sign, from
// its build settings: defined in a small source generated for each program
// (updater_add_program), so that the program's main is compiled once for all.
extern const char* const kProgramTrustedKeys;
extern const std::size_t kProgramSignatureThreshold;

} // namespace Corvane::Updater
