#pragma once

#include <string>

namespace Corvane::UpdateManager {

// Writes the release notes (UTF-8 HTML) as the page inPageName in the folder
// "<resources folder>temp", replacing an earlier page. Returns the page's
// "file://" URL, or empty when no page was written; every failure is logged
// and none is thrown.
std::string WriteReleaseNotesPage(const std::string& inPageName, const std::string& inNotes);

} // namespace Corvane::UpdateManager
