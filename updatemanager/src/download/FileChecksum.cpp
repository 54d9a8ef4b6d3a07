#include "updatemanager/src/download/FileChecksum.h"

#include <boost/filesystem/operations.hpp>
#include <openssl/evp.h>

#include <fstream>
#include <memory>
#include <vector>

namespace fs = boost::filesystem;

namespace Corvane::UpdateManager {

namespace {

// Large reads keep the digest close to the disk's speed.
constexpr std::size_t kReadSize = 1024 * 1024;

using DigestContext = std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)>;

std::string ToLowerHex(const unsigned char* inBytes, unsigned int inLength)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(inLength * 2);
    for (unsigned int i = 0; i < inLength; ++i) {
        text += kDigits[inBytes[i] >> 4];
        text += kDigits[inBytes[i] & 0x0F];
    }
    return text;
}

std::string DigestStream(std::istream& ioStream)
{
    DigestContext context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!context || EVP_DigestInit_ex(context.get(), EVP_md5(), nullptr) != 1) {
        return {};
    }
    std::vector<char> buffer(kReadSize);
    while (ioStream) {
        ioStream.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        const std::streamsize count = ioStream.gcount();
        if (count <= 0) {
            break;
        }
        EVP_DigestUpdate(context.get(), buffer.data(), static_cast<std::size_t>(count));
    }
    // A read error must not pass for the digest of a shorter file.
    if (ioStream.bad()) {
        return {};
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(context.get(), digest, &length) != 1) {
        return {};
    }
    return ToLowerHex(digest, length);
}

} // namespace

std::string ComputeFileChecksum(const fs::path& inPath)
{
    try {
        // A folder or a file that cannot be read has no checksum, not that of empty data.
        if (!fs::is_regular_file(inPath)) {
            return {};
        }
        std::ifstream in(inPath.string(), std::ios::binary);
        return in.is_open() ? DigestStream(in) : std::string();
    } catch (const fs::filesystem_error&) {
        return {};
    }
}

std::uint64_t FileSizeOrZero(const fs::path& inPath)
{
    boost::system::error_code error;
    const std::uintmax_t size = fs::file_size(inPath, error);
    return error ? 0 : static_cast<std::uint64_t>(size);
}

} // namespace Corvane::UpdateManager
