#include "tests/integration/updater/OutcomeCase.h"

namespace UpdaterTests {

namespace {

constexpr auto S = InstallerRun::Silent;
constexpr auto I = InstallerRun::Interactive;

} // namespace

const std::vector<OutcomeCase>& OutcomeCases()
{
    static const std::vector<OutcomeCase> cases{
        {"Updated", Answer::PublishedSlowly, "0", Ending::Updated, {S}, Relaunch::Plain, {}, {""}},
        {"SilentFailureRetriedInteractively", Answer::Published, "1,0", Ending::Updated, {S, I}, Relaunch::Plain, {},
         {""}},
        {"InstallFailedThenQuit", Answer::Published, "1", Ending::InstallFailedThenQuit, {S, I}, Relaunch::None,
         {kInstallerName, kInstallerName + ".confirm"}, {""}},
        {"InstallFailedThenLaunchInstaller", Answer::Published, "1,1,0", Ending::InstallFailedThenLaunchInstaller,
         {S, I, I}, Relaunch::Plain, {}, {""}},
        {"UpdatedOverHttps", Answer::OverHttps, "0", Ending::Updated, {S}, Relaunch::Plain, {}, {""}},
        {"UntrustedHttps", Answer::OverHttpsUntrusted, "0", Ending::NoWindow, {}, Relaunch::None, {}, {}},
        {"NoServer", Answer::NoServer, "0", Ending::NoWindow, {}, Relaunch::None, {}, {}},
        {"NoDownloadServer", Answer::NoDownloadServer, "0", Ending::UpdateFailed, {}, Relaunch::WithUpdatesOff,
         {kInstallerName}, {}},
        {"WrongChecksum", Answer::WrongChecksum, "0", Ending::UpdateFailed, {}, Relaunch::WithUpdatesOff, {}, {""}},
        {"ZipPackageUnpacked", Answer::ZipPackage, "0", Ending::Updated, {}, Relaunch::Plain, {"pack/readme.txt"},
         {""}},
        {"PermalinkNamesNoFile", Answer::PermalinkNamesNoFile, "0", Ending::UpdateFailed, {},
         Relaunch::WithUpdatesOff, {}, {}},
        {"PermalinkNotUtf8", Answer::PermalinkNotUtf8, "0", Ending::UpdateFailed, {}, Relaunch::WithUpdatesOff, {},
         {}},
        {"CutThenResumed", Answer::CutThenResumed, "0", Ending::Updated, {S}, Relaunch::Plain, {},
         {"", "bytes=17232-"}},
        // More than five retries, but each got further: not given up.
        {"CutsThatKeepProgressing", Answer::CutsThatKeepProgressing, "0", Ending::Updated, {S}, Relaunch::Plain, {},
         {"", "bytes=17232-", "bytes=34464-", "bytes=51696-", "bytes=68928-", "bytes=86160-", "bytes=103392-",
          "bytes=120624-"}},
        // The first request, then five retries that never get past the first cut.
        {"CutsThatNeverGetFurther", Answer::CutsThatNeverGetFurther, "0", Ending::UpdateFailed, {},
         Relaunch::WithUpdatesOff, {kInstallerName},
         {"", "bytes=67232-", "bytes=67232-", "bytes=67232-", "bytes=67232-", "bytes=67232-"}},
        {"RefusedWithEndlessBody", Answer::RefusedWithEndlessBody, "0", Ending::UpdateFailed, {},
         Relaunch::WithUpdatesOff, {kInstallerName}, {""}},
        // Read only up to the size the answer gave, then refused and removed.
        {"EndlessInstallerBody", Answer::EndlessInstallerBody, "0", Ending::UpdateFailed, {},
         Relaunch::WithUpdatesOff, {}, {""}},
        // The whole file replaces the part on disk.
        {"WholeFileToARange", Answer::WholeFileToARange, "0", Ending::Updated, {S}, Relaunch::Plain, {},
         {"", "bytes=67232-"}},
        // Main installer or components is decided when the download starts, not
        // silent yet: the silent install runs the installer downloaded, and the
        // component is never fetched.
        {"ForcedComponentInstallsTheDownloadedInstaller", Answer::ForcedComponent, "0", Ending::Updated, {S},
         Relaunch::Plain, {}, {""}},
    };
    return cases;
}

const std::vector<OutcomeCase>& NamedFolderCases()
{
    static const std::vector<OutcomeCase> cases{
        {"Updated", Answer::Published, "0", Ending::Updated, {S}, Relaunch::Plain, {}, {""}},
        {"ZipPackageUnpacked", Answer::ZipPackage, "0", Ending::Updated, {}, Relaunch::Plain, {"pack/readme.txt"},
         {""}},
    };
    return cases;
}

void PrintTo(const OutcomeCase& inCase, std::ostream* outStream)
{
    *outStream << inCase.name;
}

} // namespace UpdaterTests
