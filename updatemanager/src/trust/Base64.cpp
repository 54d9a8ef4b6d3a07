#include "Corvane/UpdateManager/Base64.h"

#include <openssl/evp.h>

#include <vector>

namespace Corvane::UpdateManager {

namespace {

// OpenSSL takes the length as an int.
constexpr std::size_t kLongestText = 1u << 30;

const std::string kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::size_t PaddingOf(const std::string& inText)
{
    std::size_t padding = 0;
    while (padding < 2 && padding < inText.size() && inText[inText.size() - 1 - padding] == '=') {
        ++padding;
    }
    return padding;
}

// The shape checks OpenSSL's decoder leaves out: it skips white space and
// takes any bits after the last full byte.
bool IsCanonical(const std::string& inText, std::size_t inPadding)
{
    if (inText.size() % 4 != 0 || inText.size() > kLongestText) {
        return false;
    }
    const std::size_t digits = inText.size() - inPadding;
    if (inText.find_first_not_of(kAlphabet) < digits) {
        return false;
    }
    if (inPadding == 0) {
        return true;
    }
    // The last digit before "==" or "=" carries 4 or 2 unused bits.
    const std::size_t value = kAlphabet.find(inText[digits - 1]);
    const std::size_t unusedMask = inPadding == 1 ? 0x3 : 0xF;
    return (value & unusedMask) == 0;
}

} // namespace

bool DecodeBase64Strict(const std::string& inText, std::string& outBytes)
{
    const std::size_t padding = PaddingOf(inText);
    if (!IsCanonical(inText, padding)) {
        return false;
    }
    std::vector<unsigned char> bytes(inText.size() / 4 * 3 + 1);
    const int length = EVP_DecodeBlock(bytes.data(), reinterpret_cast<const unsigned char*>(inText.data()),
                                       static_cast<int>(inText.size()));
    if (length < 0 || static_cast<std::size_t>(length) < padding) {
        return false;
    }
    // EVP_DecodeBlock counts the padding as zero bytes.
    outBytes.assign(reinterpret_cast<const char*>(bytes.data()), static_cast<std::size_t>(length) - padding);
    return true;
}

std::string EncodeBase64(const std::string& inBytes)
{
    std::vector<unsigned char> text((inBytes.size() + 2) / 3 * 4 + 1);
    const int length = EVP_EncodeBlock(text.data(), reinterpret_cast<const unsigned char*>(inBytes.data()),
                                       static_cast<int>(inBytes.size()));
    return std::string(reinterpret_cast<const char*>(text.data()), static_cast<std::size_t>(length));
}

} // namespace Corvane::UpdateManager
