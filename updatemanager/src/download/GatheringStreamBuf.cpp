#include "updatemanager/src/download/GatheringStreamBuf.h"

namespace Corvane::UpdateManager {

GatheringStreamBuf::GatheringStreamBuf(std::streambuf& ioTarget, std::size_t inSize)
    : mTarget(ioTarget)
    , mBuffer(inSize)
{
    setp(mBuffer.data(), mBuffer.data() + mBuffer.size());
}

GatheringStreamBuf::~GatheringStreamBuf()
{
    Flush();
}

bool GatheringStreamBuf::Flush()
{
    const std::streamsize pending = pptr() - pbase();
    const bool written = pending == 0 || mTarget.sputn(pbase(), pending) == pending;
    if (!written) {
        mTargetPosition = pos_type(off_type(-1));
    } else if (mTargetPosition != pos_type(off_type(-1))) {
        mTargetPosition += pending;
    }
    setp(mBuffer.data(), mBuffer.data() + mBuffer.size());
    return written;
}

GatheringStreamBuf::int_type GatheringStreamBuf::overflow(int_type inChar)
{
    if (!Flush()) {
        return traits_type::eof();
    }
    if (!traits_type::eq_int_type(inChar, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(inChar);
        pbump(1);
    }
    return traits_type::not_eof(inChar);
}

int GatheringStreamBuf::sync()
{
    return Flush() && mTarget.pubsync() == 0 ? 0 : -1;
}

GatheringStreamBuf::pos_type GatheringStreamBuf::seekoff(off_type inOffset, std::ios_base::seekdir inWay,
                                                         std::ios_base::openmode inMode)
{
    if (inOffset != 0 || inWay != std::ios_base::cur || !(inMode & std::ios_base::out)) {
        return pos_type(off_type(-1));
    }
    if (mTargetPosition == pos_type(off_type(-1))) {
        mTargetPosition = mTarget.pubseekoff(0, std::ios_base::cur, std::ios_base::out);
        if (mTargetPosition == pos_type(off_type(-1))) {
            return mTargetPosition;
        }
    }
    return mTargetPosition + off_type(pptr() - pbase());
}

} // namespace Corvane::UpdateManager
