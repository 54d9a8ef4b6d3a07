#include "platform/PrivateFile.h"
#include "platform/TextConversion.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <vector>

// The security descriptor a key file is created with, read back from the system.

using Corvane::Platform::PrivateFile;

namespace {

std::vector<unsigned char> CurrentUserSid()
{
    HANDLE token = nullptr;
    EXPECT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<unsigned char> buffer(size);
    EXPECT_TRUE(GetTokenInformation(token, TokenUser, buffer.data(), size, &size));
    CloseHandle(token);
    const PSID sid = reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid;
    const auto* bytes = static_cast<unsigned char*>(sid);
    return std::vector<unsigned char>(bytes, bytes + GetLengthSid(sid));
}

std::vector<unsigned char> SecurityOf(const std::wstring& inPath)
{
    const SECURITY_INFORMATION wanted = OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION;
    DWORD size = 0;
    GetFileSecurityW(inPath.c_str(), wanted, nullptr, 0, &size);
    std::vector<unsigned char> descriptor(size);
    EXPECT_TRUE(size > 0 && GetFileSecurityW(inPath.c_str(), wanted, descriptor.data(), size, &size))
        << GetLastError();
    return descriptor;
}

} // namespace

TEST(PrivateFileAcl, OnlyTheUserFromCreation)
{
    TestSupport::TempDir folder;
    const std::string path = (folder.Path() / "key.pem").string();
    PrivateFile file;
    int error = 0;
    ASSERT_EQ(PrivateFile::Create(path, file, error), PrivateFile::Creation::Created) << error;

    // Read while the file is still open and empty: what it was created with.
    std::vector<unsigned char> descriptor = SecurityOf(Corvane::Platform::NarrowToWide(path));
    ASSERT_FALSE(descriptor.empty());
    std::vector<unsigned char> user = CurrentUserSid();
    PSID owner = nullptr;
    BOOL defaulted = FALSE;
    ASSERT_TRUE(GetSecurityDescriptorOwner(descriptor.data(), &owner, &defaulted));
    EXPECT_TRUE(owner != nullptr && EqualSid(owner, user.data())) << "owned by the user";
    BOOL present = FALSE;
    PACL dacl = nullptr;
    ASSERT_TRUE(GetSecurityDescriptorDacl(descriptor.data(), &present, &dacl, &defaulted));
    ASSERT_TRUE(present && dacl != nullptr) << "a DACL, not none (which grants everyone)";
    // The DACL written has the user's one entry. Wine here keeps none and maps the
    // file's Unix mode back, adding the system account: anyone else with access
    // would show there as an entry of its own (Everyone for a mode 0644).
    bool userAllowed = false;
    for (DWORD index = 0; index < dacl->AceCount; ++index) {
        void* ace = nullptr;
        ASSERT_TRUE(GetAce(dacl, index, &ace));
        const auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(ace);
        PSID sid = const_cast<DWORD*>(&allowed->SidStart);
        EXPECT_EQ(allowed->Header.AceType, ACCESS_ALLOWED_ACE_TYPE);
        const bool isUser = EqualSid(sid, user.data()) != FALSE;
        EXPECT_TRUE(isUser || IsWellKnownSid(sid, WinLocalSystemSid)) << "entry " << index << " is for someone else";
        userAllowed = userAllowed || (isUser && (allowed->Mask & FILE_ALL_ACCESS) == FILE_ALL_ACCESS);
    }
    EXPECT_TRUE(userAllowed);
    ASSERT_TRUE(file.Write("secret", error));
}
