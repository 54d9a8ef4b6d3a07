// Asks whether an update exists, through the installed engine's public face.
// Usage: consumer_check SERVER_URL SKU INSTALLED_VERSION
// Prints "update LATEST SIZE PERMALINK" or "current LATEST" and exits 1 or 0;
// on an error prints it and exits 3; a bad command line exits 2.
#include <Corvane/UpdateManager/CheckForUpdate.h>

#include <iostream>

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::cerr << "usage: consumer_check SERVER_URL SKU INSTALLED_VERSION\n";
        return 2;
    }
    Corvane::UpdateManager::CheckRequest request;
    request.serverUrl = argv[1];
    request.sku = argv[2];
    request.installedVersion = argv[3];
    const Corvane::UpdateManager::CheckResult result = Corvane::UpdateManager::CheckForUpdate(request);
    if (!result.error.empty()) {
        std::cout << "error " << result.error << "\n";
        return 3;
    }
    if (!result.updateAvailable) {
        std::cout << "current " << result.latestVersion << "\n";
        return 0;
    }
    std::cout << "update " << result.latestVersion << " " << result.size << " " << result.permalink << "\n";
    return 1;
}
