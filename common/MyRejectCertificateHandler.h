#pragma once

#include <Poco/Net/InvalidCertificateHandler.h>

#include <string>

namespace Corvane::Poco {

// Logs a certificate that failed verification and keeps the failure, so the
// handshake ends.
class MyRejectCertificateHandler : public ::Poco::Net::InvalidCertificateHandler
{
public:
    explicit MyRejectCertificateHandler(bool inServer = false);
    ~MyRejectCertificateHandler() override;

    void onInvalidCertificate(const void* inSender, ::Poco::Net::VerificationErrorArgs& ioError) override;

    // The log line for a refused certificate.
    static std::string Describe(const ::Poco::Net::VerificationErrorArgs& inError);
};

} // namespace Corvane::Poco
