#pragma once

#include <cstddef>
#include <streambuf>
#include <string>

namespace Corvane::UpdateManager {

// An output buffer that keeps the first bytes written to it and counts, but
// drops, the rest; its put position is the count of all bytes written.
// Used by one thread.
class BoundedTextSink : public std::streambuf
{
public:
    explicit BoundedTextSink(std::size_t inLimit);

    // What was kept, with a note of how much was dropped or left unread.
    std::string Text() const;

    // True once the head is as long as it may be.
    bool Full() const { return mHead.size() >= mLimit; }

    // The writer stopped before the end of its source.
    void MarkUnfinished() { mUnfinished = true; }

protected:
    int_type overflow(int_type inChar) override;
    std::streamsize xsputn(const char* inData, std::streamsize inCount) override;
    pos_type seekoff(off_type inOffset, std::ios_base::seekdir inWay, std::ios_base::openmode inMode) override;

private:
    std::size_t mLimit;
    std::string mHead;
    std::size_t mTotal = 0;
    bool mUnfinished = false;
};

} // namespace Corvane::UpdateManager
