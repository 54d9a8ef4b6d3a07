/*
 * Implements Poco's exception interface so that copying or throwing through a base reference keeps
 * this type.
 */
#include "updatemanager/src/net/ProxyAuthenticationRequired.h"

namespace Corvane::UpdateManager {

ProxyAuthenticationRequired::ProxyAuthenticationRequired(const std::string& inReason)
    : HTTPException(inReason)
{
}

const char* ProxyAuthenticationRequired::name() const noexcept
{
    return "Proxy authentication required";
}

const char* ProxyAuthenticationRequired::className() const noexcept
{
    return "ProxyAuthenticationRequired";
}

::Poco::Exception* ProxyAuthenticationRequired::clone() const
{
    return new ProxyAuthenticationRequired(*this);
}

void ProxyAuthenticationRequired::rethrow() const
{
    // A throw uses the static type, so a further subclass needs its own override.
    throw *this;
}

} // namespace Corvane::UpdateManager
