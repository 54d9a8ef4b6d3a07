#pragma once

#include <Poco/Net/NetException.h>

#include <string>

namespace Corvane::UpdateManager {

// A proxy answered 407: it wants credentials, or other ones.
class ProxyAuthenticationRequired : public ::Poco::Net::HTTPException
{
public:
    explicit ProxyAuthenticationRequired(const std::string& inReason);
    const char* name() const noexcept override;
    const char* className() const noexcept override;
    ::Poco::Exception* clone() const override;
    void rethrow() const override;
};

} // namespace Corvane::UpdateManager
