/*
 * Shows how the updates move on, in a way that depends on the mode: a block of lines redrawn in
 * place, a new line for each status change seen, or nothing. What was shown before is kept in
 * mSeen, with one entry for each update at the same index, so the updates must keep their number
 * and order between calls of Show.
 */
#include "ctl/UpdateProgress.h"

#include <algorithm>
#include <cstdio>

namespace Corvane::Ctl {

namespace {

using UpdateManager::ProductStatus;

std::string Rate(double inBytesPerSecond)
{
    char text[32];
    // Units are steps of 1024: 1572864 gives "1.5 MB/s" and 512000 gives "500.0 kB/s".
    if (inBytesPerSecond >= 1024.0 * 1024.0) {
        std::snprintf(text, sizeof text, "%.1f MB/s", inBytesPerSecond / (1024.0 * 1024.0));
    } else {
        std::snprintf(text, sizeof text, "%.1f kB/s", inBytesPerSecond / 1024.0);
    }
    return text;
}

} // namespace

UpdateProgress::UpdateProgress(std::ostream& ioOut, Mode inMode, const std::vector<ProductUpdate>& inUpdates)
    : mOut(ioOut), mMode(inMode), mUpdates(inUpdates), mSeen(inUpdates.size())
{
}

void UpdateProgress::Show()
{
    if (mMode == Mode::Terminal) {
        Redraw();
    } else if (mMode == Mode::Lines) {
        PrintChanges();
    }
}

std::string UpdateProgress::TerminalLine(const ProductUpdate& inUpdate, Seen& ioSeen) const
{
    const UpdateManager::ProductRecord& product = inUpdate.Product();
    const ProductStatus status = product.Status();
    std::string line = product.mLocalInfo.sku + ": " + ProductStatusName(status);
    if (status != ProductStatus::DownloadInProgress) {
        // Clearing the flag makes a later download start its own clock, so time spent in other
        // states does not lower its rate.
        ioSeen.downloading = false;
        return line;
    }
    const auto now = std::chrono::steady_clock::now();
    if (!ioSeen.downloading) {
        ioSeen.downloading = true;
        ioSeen.downloadStart = now;
    }
    // The clamp keeps the percentage within 0 to 100 and the byte count within the size. With a
    // progress of 0.25, a size of 4000000 and 2 seconds gone, the line shows 25%, 1000000 bytes
    // and 488.3 kB/s.
    const double share = std::min(std::max(product.DownloadProgress(), 0.0), 1.0);
    const auto bytes = static_cast<std::uint64_t>(share * static_cast<double>(product.mSize));
    const double seconds = std::chrono::duration<double>(now - ioSeen.downloadStart).count();
    line += "  " + std::to_string(static_cast<int>(share * 100.0)) + "%  " + std::to_string(bytes) + "/" +
            std::to_string(product.mSize) + " bytes";
    // On the pass that starts the clock no time has gone by, so the rate is left out rather than
    // divided by zero.
    if (seconds > 0.0) {
        line += "  " + Rate(static_cast<double>(bytes) / seconds);
    }
    return line;
}

void UpdateProgress::Redraw()
{
    if (mDrawn) {
        // Moves up one line for each product, so nothing else may write to this terminal between
        // two redraws.
        mOut << "\x1b[" << mUpdates.size() << "A"; // back to the first product's line
    }
    for (std::size_t index = 0; index < mUpdates.size(); ++index) {
        // Erasing to the end of the line removes what a longer earlier text would leave behind.
        mOut << "\r\x1b[K" << TerminalLine(mUpdates[index], mSeen[index]) << "\n";
    }
    mOut.flush();
    mDrawn = true;
}

void UpdateProgress::PrintChanges()
{
    for (std::size_t index = 0; index < mUpdates.size(); ++index) {
        const UpdateManager::ProductRecord& product = mUpdates[index].Product();
        // Compared with the status last printed, so a status that comes and goes between two
        // passes is not reported.
        if (product.Status() != mSeen[index].status) {
            mSeen[index].status = product.Status();
            mOut << product.mLocalInfo.sku << ": " << ProductStatusName(product.Status()) << "\n";
        }
    }
    mOut.flush();
}

} // namespace Corvane::Ctl
