// The folders the program's OpenSSL reads at run time are fixed Windows
// folders, not the build machine's, and no configuration file loads by itself.
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <cctype>
#include <string>
#include <utility>
#include <vector>

namespace {

// The quoted value of OpenSSL_version's `NAME: "value"` answers.
std::string QuotedValue(const std::string& inLine)
{
    const std::string::size_type open = inLine.find('"');
    const std::string::size_type close = inLine.rfind('"');
    return open == std::string::npos || close <= open ? inLine : inLine.substr(open + 1, close - open - 1);
}

bool IsAbsoluteWindowsPath(const std::string& inPath)
{
    return inPath.size() >= 3 && std::isalpha(static_cast<unsigned char>(inPath[0])) && inPath[1] == ':' &&
           (inPath[2] == '\\' || inPath[2] == '/');
}

} // namespace

TEST(OpenSslFolders, AreAbsoluteWindowsFoldersOutsideTheBuild)
{
    const std::vector<std::pair<const char*, std::string>> folders = {
        {"OPENSSLDIR", QuotedValue(OpenSSL_version(OPENSSL_DIR))},
        {"ENGINESDIR", QuotedValue(OpenSSL_version(OPENSSL_ENGINES_DIR))},
        {"MODULESDIR", QuotedValue(OpenSSL_version(OPENSSL_MODULES_DIR))},
        {"default certificate file", X509_get_default_cert_file()},
        {"default certificate folder", X509_get_default_cert_dir()}};
    const std::string buildPrefix = UPDATER_WIN64_DEPS;
    for (const auto& [name, folder] : folders) {
        EXPECT_TRUE(IsAbsoluteWindowsPath(folder)) << name << ": " << folder;
        EXPECT_EQ(folder.find(buildPrefix), std::string::npos) << name << ": " << folder;
    }
}

// A configuration that asks for FIPS implementations (there are none), named
// by OPENSSL_CONF before the library's first set-up: loaded, no digest could
// be fetched. This must be the first OpenSSL set-up of the process.
TEST(OpenSslFolders, NoConfigurationLoadsByItself)
{
    const TestSupport::TempDir folder;
    const boost::filesystem::path config = folder.Path() / "openssl.cnf";
    TestSupport::WriteFile(config, "openssl_conf = init\n"
                                   "[init]\n"
                                   "alg_section = algorithms\n"
                                   "[algorithms]\n"
                                   "default_properties = fips=yes\n");
    const TestSupport::ScopedEnvironment named("OPENSSL_CONF", config.string().c_str());

    ASSERT_EQ(OPENSSL_init_ssl(0, nullptr), 1);
    EVP_MD* sha256 = EVP_MD_fetch(nullptr, "SHA256", nullptr);
    EXPECT_NE(sha256, nullptr);
    EVP_MD_free(sha256);
}
