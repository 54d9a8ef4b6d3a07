#pragma once

#include "updatemanager/src/download/Md5Pipeline.h"

#include <boost/filesystem/path.hpp>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace Corvane::UpdateManager {

// The MD5 (and, when asked for, the SHA-256) of a file taken while it is written, so that it need not be read
// again: the part already on disk, then every chunk in the order it lands in
// the file. It gives a result only when the chunks covered the file exactly
// once, from its first byte to its last; otherwise the file must be read.
// Threads: the downloading task calls it; the hashing runs on the pipeline's worker.
class StreamedChecksum
{
public:
    // Starts again with the first inLength bytes of the file at inPath; a
    // stop asked on the way leaves no result.
    void Begin(const boost::filesystem::path& inPath, std::int64_t inLength, bool inWithSha256 = false,
               const StopCheck& inStop = {});
    // A chunk written at inOffset; one that does not follow the last leaves no result.
    void Add(std::int64_t inOffset, const char* inBytes, std::size_t inLength);
    // Nothing more can be trusted to have landed in the file.
    void Abandon() { mValid = false; }
    // The hex digests if the chunks covered exactly inFileSize bytes; empty otherwise.
    Checksums Finish(std::int64_t inFileSize);

private:
    std::unique_ptr<Md5Pipeline> mDigest = std::make_unique<Md5Pipeline>();
    bool mWithSha256 = false;
    std::int64_t mCovered = 0;
    bool mValid = false;
};

} // namespace Corvane::UpdateManager
