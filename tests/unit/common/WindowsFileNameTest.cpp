#include "common/WindowsFileName.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Corvane::IsWindowsFileName;

TEST(IsWindowsFileName, AcceptsNamesWindowsCanCreate)
{
    for (const char* name : {"setup.exe", "My Setup 2.0.exe", "..setup", "a..b", ".hidden", " lead.exe",
                             "setup .exe", "CONSOLE.exe", "xCON", "con_setup.exe", "NULL.txt", "COM10.exe", "COM0",
                             "LPT", "COMx.exe", "COM\xC2\xB4", "\xE6\x97\xA5\xE6\x9C\xAC.exe", "%3F.exe"}) {
        EXPECT_TRUE(IsWindowsFileName(name)) << name;
    }
}

TEST(IsWindowsFileName, RefusesReservedCharactersTrailingDotsAndSpacesAndDevices)
{
    const std::vector<std::string> refused = {
        // empty, dots and trailing spaces
        "", ".", "..", "setup.exe.", "setup.exe ", "setup. ",
        // reserved characters, a query string among them
        "setup.exe?token=1", "a<b", "a>b", "C:x.exe", "a\"b", "a|b", "a*b.exe", "a/b", "a\\b",
        // control characters
        "tab\tname", "bell\x07.exe", "\x1f", std::string("nul\0x", 5),
        // devices, with or without extensions, in any case
        "CON", "con", "Con.exe", "PRN.txt", "aux", "NUL.tar.gz", "AUX .txt", "COM1", "com9.exe", "LPT1", "lpt5.msi",
        "COM\xC2\xB9", "lpt\xC2\xB3.exe",
        // not UTF-8, so no UTF-16 name: overlong "/", past U+10FFFF, a lone continuation byte, a
        // surrogate, a cut sequence
        "a\xC0\xAF" "b.exe", "\xF4\x90\x80\x80.exe", "setup\x80.exe", "\xED\xA0\x80.exe", "setup.ex\xE6\x97"};
    for (const std::string& name : refused) {
        EXPECT_FALSE(IsWindowsFileName(name)) << name;
    }
}
