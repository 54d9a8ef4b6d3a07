#pragma once

#include "tests/support/NginxServer.h"
#include "tests/support/TempDir.h"

namespace TestSupport {

// A fresh folder served by a real nginx over HTTP and, with the test
// certificates, HTTPS. Files written into the folder are served at once.
class ServedSite
{
public:
    ServedSite() : mNginx(mRoot.Path(), Options()) {}

    const boost::filesystem::path& Root() const { return mRoot.Path(); }
    NginxServer& Nginx() { return mNginx; }

private:
    static NginxServer::Options Options()
    {
        NginxServer::Options options;
        options.certificates = TestCertificates();
        return options;
    }

    TempDir mRoot;
    NginxServer mNginx;
};

} // namespace TestSupport
