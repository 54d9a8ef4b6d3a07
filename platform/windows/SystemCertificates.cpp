#include "platform/SystemCertificates.h"

#include "platform/windows/WideText.h"

#include <windows.h>
#include <wincrypt.h>

namespace Corvane::Platform {

std::vector<std::string> SystemStoreCertificates(const std::string& inStoreName)
{
    std::vector<std::string> certificates;
    HCERTSTORE store = CertOpenSystemStoreW(0, Windows::ToWide(inStoreName, CP_ACP).c_str());
    if (store == nullptr) {
        return certificates;
    }
    // Each call frees the context it is given; the last returns null.
    for (PCCERT_CONTEXT certificate = CertEnumCertificatesInStore(store, nullptr); certificate != nullptr;
         certificate = CertEnumCertificatesInStore(store, certificate)) {
        certificates.emplace_back(reinterpret_cast<const char*>(certificate->pbCertEncoded),
                                  certificate->cbCertEncoded);
    }
    CertCloseStore(store, 0);
    return certificates;
}

} // namespace Corvane::Platform
