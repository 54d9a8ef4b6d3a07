#pragma once

#include <cstddef>
#include <string>

namespace Corvane::Platform {

enum class RegistryRoot { CurrentUser, LocalMachine, ClassesRoot };

// Windows keeps separate 32-bit and 64-bit views of parts of the registry.
enum class RegistryView { Default, Registry64 };

// Reads a value of string type (REG_SZ) whose data, terminator included,
// takes at most inMaxBytes as UTF-16. False for a missing key or value, a
// value of another type, or one that is too long.
// On POSIX the values come from registry export files (see README,
// "Running on POSIX"); both views read the same store.
bool ReadRegistryString(RegistryRoot inRoot, const std::wstring& inSubKey, const std::wstring& inValueName,
                        RegistryView inView, std::size_t inMaxBytes, std::wstring& outText);

} // namespace Corvane::Platform
