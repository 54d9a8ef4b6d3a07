#pragma once

#include <boost/filesystem/path.hpp>
#include <boost/system/error_code.hpp>

#include <functional>
#include <string>

namespace Corvane {

// File-system calls made again while another program holds the file for a
// moment (TransientRetry), logging each retry on inChannel. They wait on the
// calling thread; no shared state.

// Runs a call that reports through an error code; returns the last
// attempt's error (none on success). inWhat names the call in the log.
boost::system::error_code RetryFileCall(const char* inChannel, const std::string& inWhat,
                                        const std::function<void(boost::system::error_code&)>& inCall);

// fs::remove: a missing file is no error.
boost::system::error_code RemoveFile(const char* inChannel, const boost::filesystem::path& inPath);

// fs::remove that throws fs::filesystem_error as the library's own does.
void RemoveFileOrThrow(const char* inChannel, const boost::filesystem::path& inPath);

// fs::rename, replacing an existing inTo.
boost::system::error_code RenameFile(const char* inChannel, const boost::filesystem::path& inFrom,
                                     const boost::filesystem::path& inTo);

} // namespace Corvane
