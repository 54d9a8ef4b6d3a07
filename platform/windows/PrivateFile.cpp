#include "platform/PrivateFile.h"

#include "platform/TextConversion.h"

#include <windows.h>

#include <algorithm>
#include <vector>

namespace Corvane::Platform {

namespace {

// The current user's SID, copied out of the process token; empty on failure
// (GetLastError tells why).
std::vector<unsigned char> CurrentUserSid()
{
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
        return {};
    }
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<unsigned char> buffer(size);
    const bool read = size > 0 && GetTokenInformation(token, TokenUser, buffer.data(), size, &size);
    const DWORD error = GetLastError();
    CloseHandle(token);
    if (!read) {
        SetLastError(error);
        return {};
    }
    const PSID sid = reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid;
    std::vector<unsigned char> copy(GetLengthSid(sid));
    CopySid(static_cast<DWORD>(copy.size()), copy.data(), sid);
    return copy;
}

// A security descriptor owned by the user whose DACL grants the user alone
// and takes nothing from the parent folder. Points into ioSid and ioAcl.
bool OwnerOnlyDescriptor(std::vector<unsigned char>& ioSid, std::vector<unsigned char>& ioAcl,
                         SECURITY_DESCRIPTOR& outDescriptor)
{
    ioSid = CurrentUserSid();
    if (ioSid.empty()) {
        return false;
    }
    const PSID sid = ioSid.data();
    ioAcl.resize(sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) + GetLengthSid(sid));
    const PACL acl = reinterpret_cast<PACL>(ioAcl.data());
    return InitializeAcl(acl, static_cast<DWORD>(ioAcl.size()), ACL_REVISION)
           && AddAccessAllowedAce(acl, ACL_REVISION, FILE_ALL_ACCESS, sid)
           && InitializeSecurityDescriptor(&outDescriptor, SECURITY_DESCRIPTOR_REVISION)
           && SetSecurityDescriptorOwner(&outDescriptor, sid, FALSE)
           && SetSecurityDescriptorDacl(&outDescriptor, TRUE, acl, FALSE)
           && SetSecurityDescriptorControl(&outDescriptor, SE_DACL_PROTECTED, SE_DACL_PROTECTED);
}

} // namespace

PrivateFile::Creation PrivateFile::Create(const std::string& inPath, PrivateFile& outFile, int& outError)
{
    std::vector<unsigned char> sid;
    std::vector<unsigned char> acl;
    SECURITY_DESCRIPTOR descriptor{};
    if (!OwnerOnlyDescriptor(sid, acl, descriptor)) {
        outError = static_cast<int>(GetLastError());
        return Creation::Failed;
    }
    SECURITY_ATTRIBUTES attributes{sizeof(SECURITY_ATTRIBUTES), &descriptor, FALSE};
    // CREATE_NEW fails on any existing name, a link included, and opens nothing.
    const HANDLE file = CreateFileW(NarrowToWide(inPath).c_str(), GENERIC_WRITE, 0, &attributes, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        outError = static_cast<int>(GetLastError());
        return outError == ERROR_FILE_EXISTS || outError == ERROR_ALREADY_EXISTS ? Creation::Exists
                                                                                 : Creation::Failed;
    }
    outFile = PrivateFile();
    outFile.mHandle = reinterpret_cast<std::intptr_t>(file);
    return Creation::Created;
}

bool PrivateFile::Write(const std::string& inBytes, int& outError)
{
    const HANDLE file = reinterpret_cast<HANDLE>(mHandle);
    std::size_t done = 0;
    while (done < inBytes.size()) {
        DWORD written = 0;
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(inBytes.size() - done, 1u << 30));
        if (!WriteFile(file, inBytes.data() + done, chunk, &written, nullptr) || written == 0) {
            outError = static_cast<int>(GetLastError());
            return false;
        }
        done += written;
    }
    if (!FlushFileBuffers(file)) {
        outError = static_cast<int>(GetLastError());
        return false;
    }
    return true;
}

void PrivateFile::Close()
{
    if (IsOpen()) {
        CloseHandle(reinterpret_cast<HANDLE>(mHandle));
        mHandle = kNoHandle;
    }
}

} // namespace Corvane::Platform
