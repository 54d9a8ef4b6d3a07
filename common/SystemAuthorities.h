#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct ssl_ctx_st;

namespace Corvane::Poco {

// The trust of the system's certificate stores for a client TLS context:
// the roots are added to the context from memory, and a chain that holds a
// disallowed certificate is refused, whichever list trusted it. A plain value;
// the context keeps what it needs for as long as the process runs.
class SystemAuthorities
{
public:
    // Encoded (DER) certificates.
    SystemAuthorities(std::vector<std::string> inRoots, std::vector<std::string> inDisallowed);

    // The current user's "ROOT" and "Disallowed" stores (empty on POSIX).
    static SystemAuthorities FromSystem();

    // Adds the roots that parse and are not disallowed to the context's
    // store; returns how many. A root the store already holds counts once.
    std::size_t AddRoots(ssl_ctx_st* ioContext) const;

    // Makes the context refuse chains that hold a disallowed certificate;
    // nothing changes when there is none.
    void RefuseDisallowed(ssl_ctx_st* ioContext) const;

private:
    std::vector<std::string> mRoots;
    std::vector<std::string> mDisallowed;
};

} // namespace Corvane::Poco
