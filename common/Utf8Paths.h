#pragma once

namespace Corvane {

// Makes boost::filesystem::path read and give narrow text as UTF-8, as every
// narrow path of this program is. On Windows the library's default is the
// ANSI code page, which loses (or best-fits) every character outside it; on
// POSIX paths are bytes and nothing changes. Runs once, from the static
// initialisation of any program that links the file helpers (FileStreams,
// Paths), before any other thread starts; later calls do nothing.
void UseUtf8Paths();

} // namespace Corvane
