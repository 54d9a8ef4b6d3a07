// Times one download with verification, or one checksum, and reports the
// process's peak resident memory:
//   download_bench download URL DESTINATION EXPECTED_MD5 [EXPECTED_SHA256 SIZE]
//   download_bench checksum FILE
// With a SHA-256 and a size, the download is checked as a signed release's.
// Prints "seconds=S peak_rss_kib=K status=N".
#include "Corvane/UpdateManager/DownloadFile.h"
#include "Corvane/UpdateManager/FileChecksum.h"

#include <sys/resource.h>

#include <chrono>
#include <cstring>
#include <iostream>
#include <string>
#include <thread>

using namespace Corvane::UpdateManager;

namespace {

long PeakResidentKib()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

int Download(char* inArguments[], int inCount)
{
    DownloadRequest request;
    request.mUrl = inArguments[0];
    request.mDestination = inArguments[1];
    request.mExpectedChecksum = inArguments[2];
    if (inCount == 5) {
        request.mSigned = true;
        request.mExpectedSha256 = inArguments[3];
        request.mExpectedSize = std::stoll(inArguments[4]);
    }
    return static_cast<int>(DownloadFile(request));
}

} // namespace

int main(int argc, char* argv[])
{
    const bool download = (argc == 5 || argc == 7) && std::strcmp(argv[1], "download") == 0;
    const bool checksum = argc == 3 && std::strcmp(argv[1], "checksum") == 0;
    if (!download && !checksum) {
        std::cerr << "usage: download_bench download URL DESTINATION MD5 [SHA256 SIZE] | checksum FILE\n";
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    int status = 0;
    if (download) {
        status = Download(argv + 2, argc - 2);
    } else {
        status = ComputeFileChecksum(argv[2]).empty() ? 5 : 4;
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    std::cout << "seconds=" << elapsed.count() << " peak_rss_kib=" << PeakResidentKib() << " status=" << status
              << std::endl;
    return status == static_cast<int>(DownloadOutcome::Complete) ? 0 : 1;
}
