#pragma once

#include "ctl/ProductUpdate.h"

#include <chrono>
#include <cstdint>
#include <ostream>
#include <vector>

namespace Corvane::Ctl {

// What the update command shows while its products update: on a terminal,
// one line a product redrawn in place (status, percent, bytes, rate);
// otherwise one line each time a product's status changes; nothing in JSON
// mode. One thread: the manager's owner.
class UpdateProgress
{
public:
    enum class Mode { Terminal, Lines, Quiet };

    UpdateProgress(std::ostream& ioOut, Mode inMode, const std::vector<ProductUpdate>& inUpdates);

    // After each periodic pass.
    void Show();

private:
    struct Seen {
        UpdateManager::ProductStatus status = UpdateManager::ProductStatus::Unknown;
        std::chrono::steady_clock::time_point downloadStart;
        bool downloading = false;
    };

    std::string TerminalLine(const ProductUpdate& inUpdate, Seen& ioSeen) const;
    void Redraw();
    void PrintChanges();

    std::ostream& mOut;
    const Mode mMode;
    const std::vector<ProductUpdate>& mUpdates;
    std::vector<Seen> mSeen;
    bool mDrawn = false;
};

} // namespace Corvane::Ctl
