/*
 * Collects text up to a limit while counting what goes past it. No put area is set up, so single
 * characters arrive through overflow and runs through xsputn, which keeps mHead and mTotal in step
 * for Text.
 */
#include "updatemanager/src/net/BoundedTextSink.h"

#include <algorithm>

namespace Corvane::UpdateManager {

BoundedTextSink::BoundedTextSink(std::size_t inLimit)
    : mLimit(inLimit)
{
}

std::string BoundedTextSink::Text() const
{
    if (mUnfinished) {
        return mHead + "\n[more bytes not read]";
    }
    if (mTotal <= mHead.size()) {
        return mHead;
    }
    return mHead + "\n[" + std::to_string(mTotal - mHead.size()) + " more bytes not shown]";
}

BoundedTextSink::int_type BoundedTextSink::overflow(int_type inChar)
{
    if (traits_type::eq_int_type(inChar, traits_type::eof())) {
        return traits_type::not_eof(inChar);
    }
    const char c = traits_type::to_char_type(inChar);
    xsputn(&c, 1);
    return inChar;
}

std::streamsize BoundedTextSink::xsputn(const char* inData, std::streamsize inCount)
{
    const auto count = static_cast<std::size_t>(inCount);
    // With a limit of 4, writing "abcdef" keeps "abcd" and sets mTotal to 6, so Text notes 2 bytes
    // not shown.
    const std::size_t room = mLimit - std::min(mLimit, mHead.size());
    mHead.append(inData, std::min(room, count));
    mTotal += count;
    // Reports the dropped bytes as written too: a smaller count would put the stream in a failed
    // state.
    return inCount;
}

BoundedTextSink::pos_type BoundedTextSink::seekoff(off_type inOffset, std::ios_base::seekdir inWay,
                                                   std::ios_base::openmode inMode)
{
    // Answers tellp, which HttpClient::Read calls after each write; other seeks fail.
    if (inOffset == 0 && inWay == std::ios_base::cur && (inMode & std::ios_base::out)) {
        return pos_type(static_cast<off_type>(mTotal));
    }
    return pos_type(off_type(-1));
}

} // namespace Corvane::UpdateManager
