#include "common/MyEmptyPassphraseHandler.h"

namespace Corvane::Poco {

MyEmptyPassphraseHandler::MyEmptyPassphraseHandler(bool inServer)
    : PrivateKeyPassphraseHandler(inServer)
{
}

MyEmptyPassphraseHandler::~MyEmptyPassphraseHandler() = default;

void MyEmptyPassphraseHandler::onPrivateKeyRequested(const void*, std::string& outPassphrase)
{
    outPassphrase.clear();
}

} // namespace Corvane::Poco
