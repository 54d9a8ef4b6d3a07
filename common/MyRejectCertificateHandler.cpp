#include "common/MyRejectCertificateHandler.h"

#include "common/CLog.h"
#include "common/LogChannels.h"
#include "common/ExceptionText.h"

#include <Poco/DateTimeFormatter.h>
#include <Poco/Net/VerificationErrorArgs.h>
#include <Poco/Timestamp.h>

namespace Corvane::Poco {

namespace {

const char* const kRfc1123 = "%w, %d %b %Y %H:%M:%S %Z";

std::string Rfc1123(const ::Poco::DateTime& inTime)
{
    return ::Poco::DateTimeFormatter::format(inTime, kRfc1123);
}

} // namespace

MyRejectCertificateHandler::MyRejectCertificateHandler(bool inServer)
    : InvalidCertificateHandler(inServer)
{
}

MyRejectCertificateHandler::~MyRejectCertificateHandler() = default;

std::string MyRejectCertificateHandler::Describe(const ::Poco::Net::VerificationErrorArgs& inError)
{
    const std::string now = ::Poco::DateTimeFormatter::format(::Poco::Timestamp(), kRfc1123);
    const ::Poco::Net::X509Certificate& certificate = inError.certificate();
    // Reading the dates throws for a form other than UTCTime or GeneralizedTime.
    const std::string validUntil = Rfc1123(certificate.expiresOn());
    const std::string validFrom = Rfc1123(certificate.validFrom());
    std::ostringstream text;
    text << "Certificate refused: " << inError.errorMessage() << " (error " << inError.errorNumber()
         << ", depth " << inError.errorDepth() << "); issuer: " << certificate.issuerName()
         << "; subject: " << certificate.subjectName() << "; common name: " << certificate.commonName()
         << "; valid from: " << validFrom << "; valid until: " << validUntil << "; now: " << now;
    return text.str();
}

void MyRejectCertificateHandler::onInvalidCertificate(const void*, ::Poco::Net::VerificationErrorArgs& ioError)
{
    // Nothing may escape into the TLS library's verification callback.
    try {
        CLOG(LogChannels::kWeb, LogLevels::Error, Describe(ioError));
    } catch (const std::exception& e) {
        CLOG(LogChannels::kWeb, LogLevels::Error, "Certificate refused: " << ioError.errorMessage() << "; "
                                          << DescribeException(e));
    }
    ioError.setIgnoreError(false);
}

} // namespace Corvane::Poco
