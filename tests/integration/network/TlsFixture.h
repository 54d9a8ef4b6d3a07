/*
 * Fetches one small file over HTTPS with the updater's own HttpClient and hands back the client's
 * result code. The suite set-up creates the served site, takes the nginx pointer from it and
 * writes the file that Url names, so Url and FetchResult have something to reach only between
 * suite set-up and tear-down.
 */
#pragma once

#include "updatemanager/src/net/HttpClient.h"

#include "tests/support/NginxServer.h"
#include "tests/support/ServedSite.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

// One nginx with the test certificates for the TLS suites, serving /f.txt.
class TlsTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        sSite = std::make_unique<TestSupport::ServedSite>();
        sNginx = &sSite->Nginx();
        TestSupport::WriteFile(sSite->Root() / "f.txt", "hello");
    }
    static void TearDownTestSuite() { sSite.reset(); }

public:
    static std::string Url(std::uint16_t inPort, const std::string& inHost = "localhost")
    {
        return "https://" + inHost + ":" + std::to_string(inPort) + "/f.txt";
    }

    // Fetches the URL in this process; returns the client's result.
    static int FetchResult(const std::string& inUrl)
    {
        Corvane::UpdateManager::HttpClient client;
        client.Get(inUrl, {});
        std::ostringstream body;
        // The body is read and dropped; mResult is returned after the loop, so it covers the
        // reading too.
        while (client.mResponseOk && client.HasBytesToRead()) {
            client.Read(body);
        }
        return client.mResult;
    }

protected:

    static inline std::unique_ptr<TestSupport::ServedSite> sSite;
    static inline TestSupport::NginxServer* sNginx = nullptr;
};
