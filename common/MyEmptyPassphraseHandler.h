#pragma once

#include <Poco/Net/PrivateKeyPassphraseHandler.h>

namespace Corvane::Poco {

// Answers every private-key passphrase request with the empty text.
class MyEmptyPassphraseHandler : public ::Poco::Net::PrivateKeyPassphraseHandler
{
public:
    explicit MyEmptyPassphraseHandler(bool inServer = false);
    ~MyEmptyPassphraseHandler() override;

    void onPrivateKeyRequested(const void* inSender, std::string& outPassphrase) override;
};

} // namespace Corvane::Poco
