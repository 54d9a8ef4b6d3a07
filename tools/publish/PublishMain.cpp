// updater-publish: writes the static resources tree of a release.
#include "tools/publish/PublishOptions.h"
#include "tools/publish/ReleasePublisher.h"

#include <iostream>

int main(int argc, char* argv[])
{
    using namespace Corvane::Publish;
    try {
        const Release release = ParsePublishOptions(std::vector<std::string>(argv + 1, argv + argc));
        const auto answer = ReleasePublisher(release).Publish();
        std::cout << "Published " << release.sku << " " << release.version << ": " << answer.string() << std::endl;
        return 0;
    } catch (const PublishError& e) {
        std::cerr << "updater-publish: " << e.what() << "\n" << PublishUsage();
        return 2;
    }
}
