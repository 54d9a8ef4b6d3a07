#pragma once

#include <cstdint>
#include <streambuf>
#include <vector>

namespace Corvane::UpdateManager {

// Gathers small writes into one large buffer before handing them to the
// target buffer (a file), so that a file written in 8 KiB chunks costs one
// system call per buffer rather than one per chunk. The put position it
// reports is the target's position plus what is still gathered; the
// target's position is asked once, then followed, so nothing else may move
// the target once the put position has been asked for.
class GatheringStreamBuf : public std::streambuf
{
public:
    GatheringStreamBuf(std::streambuf& ioTarget, std::size_t inSize);
    ~GatheringStreamBuf() override;

    GatheringStreamBuf(const GatheringStreamBuf&) = delete;
    GatheringStreamBuf& operator=(const GatheringStreamBuf&) = delete;

protected:
    int_type overflow(int_type inChar) override;
    int sync() override;
    pos_type seekoff(off_type inOffset, std::ios_base::seekdir inWay, std::ios_base::openmode inMode) override;

private:
    bool Flush();

    std::streambuf& mTarget;
    std::vector<char> mBuffer;
    pos_type mTargetPosition{off_type(-1)}; // unknown until first asked
};

} // namespace Corvane::UpdateManager
