#pragma once

#include <boost/filesystem/path.hpp>

#include <optional>
#include <string>

namespace TestSupport {

// A real X server (Xvfb) on a display number it finds free, started by the
// constructor and stopped, by its process id, by the destructor.
class XvfbServer
{
public:
    XvfbServer();
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    // ":N", for DISPLAY.
    const std::string& Display() const { return mDisplay; }

    struct Geometry {
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
    };

    // The first visible window with that exact title, waiting up to inTimeoutMs.
    std::optional<Geometry> FindWindow(const std::string& inTitle, int inTimeoutMs) const;

    // A left click at screen coordinates.
    bool Click(int inX, int inY) const;

    // The whole screen as a PNG file.
    bool Screenshot(const boost::filesystem::path& inPng) const;

private:
    std::string Run(const std::string& inCommand) const;

    std::string mDisplay;
    int mPid = -1;
};

} // namespace TestSupport
