#include "common/RetriedFileCalls.h"

#include "common/TransientRetry.h"

#include <boost/filesystem/operations.hpp>

namespace fs = boost::filesystem;

namespace Corvane {

boost::system::error_code RetryFileCall(const char* inChannel, const std::string& inWhat,
                                        const std::function<void(boost::system::error_code&)>& inCall)
{
    TransientRetry retry(inChannel, inWhat);
    boost::system::error_code error;
    do {
        error.clear();
        inCall(error);
    } while (retry.Again(error));
    return error;
}

boost::system::error_code RemoveFile(const char* inChannel, const fs::path& inPath)
{
    return RetryFileCall(inChannel, "removal of " + inPath.string(),
                         [&inPath](boost::system::error_code& outError) { fs::remove(inPath, outError); });
}

void RemoveFileOrThrow(const char* inChannel, const fs::path& inPath)
{
    if (const boost::system::error_code error = RemoveFile(inChannel, inPath)) {
        throw fs::filesystem_error("boost::filesystem::remove", inPath, error);
    }
}

boost::system::error_code RenameFile(const char* inChannel, const fs::path& inFrom, const fs::path& inTo)
{
    return RetryFileCall(inChannel, "rename of " + inFrom.string(), [&](boost::system::error_code& outError) {
        fs::rename(inFrom, inTo, outError);
    });
}

} // namespace Corvane
