#pragma once

#include "tests/support/TempDir.h"

#include <boost/filesystem/path.hpp>

#include <cstddef>

// What the folder TMPDIR pointed at held right after the TLS context was set up.
std::size_t EntriesInTempFolderAfterSetUp();

std::size_t EntriesIn(const boost::filesystem::path& inFolder);
