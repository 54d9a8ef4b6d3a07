// The table of whole-update outcomes that every build of the updater must
// give: what the server answers and what the installer returns, then how the
// window ends, how the installer was run, what is relaunched, what is left in
// Downloads and what was asked for the release's files. Constant data.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace UpdaterTests {

// What the servers give the updater.
enum class Answer {
    Published,                // the release on nginx
    PublishedSlowly,          // a 3 MB installer at 1 MB/s that takes 2 s to run: screenshots on the way
    OverHttps,                // on nginx over HTTPS, its authority given in SSL_CERT_FILE
    OverHttpsUntrusted,       // on nginx over HTTPS, its authority unknown to the updater
    NoServer,                 // nothing listens where the answer is asked for
    NoDownloadServer,         // the installer's permalink names a port nothing listens on
    WrongChecksum,            // the served installer has its size but other bytes
    ZipPackage,               // the release is a zip package
    PermalinkNamesNoFile,     // the permalink ends in "/"
    PermalinkNotUtf8,         // the permalink's file name holds an overlong UTF-8 "/" (served as such)
    CutThenResumed,           // cut after 50000 bytes; the Range is answered 206
    CutsThatKeepProgressing,  // seven cuts, each 50000 bytes further on
    CutsThatNeverGetFurther,  // cut after 100000 bytes; each resume fails or drops 20000 bytes in
    RefusedWithEndlessBody,   // 500 with a body that never ends, without Content-Length
    EndlessInstallerBody,     // 200 for the installer, with a body that never ends, without Content-Length
    WholeFileToARange,        // cut after 100000 bytes; the Range is answered 200 with the whole file
    ForcedComponent,          // the release has a component whose hash is "force"
};

// How the window ends, after its last status text.
enum class Ending {
    Updated,                          // "Install in progress...", then it closes: exit code 0
    UpdateFailed,                     // "Update failed.", then it closes: exit code 0
    InstallFailedThenQuit,            // "Install failed." with its buttons; Quit is clicked
    InstallFailedThenLaunchInstaller, // "Install failed." with its buttons; Launch Installer is clicked
    NoWindow,                         // no product information: exit code 1, no window
};

enum class InstallerRun { Silent, Interactive };

enum class Relaunch { None, Plain, WithUpdatesOff };

// Stands for the published installer's file name in OutcomeCase::left.
inline const std::string kInstallerName = "<installer>";

struct OutcomeCase {
    const char* name;
    Answer answer;
    const char* installerExitCodes; // by run, the last repeating
    Ending ending;
    std::vector<InstallerRun> runs;
    Relaunch relaunch;
    std::vector<std::string> left;  // files below Downloads, sorted
    std::vector<std::string> asked; // the Range of each request for the release's files ("" for none)
};

const std::vector<OutcomeCase>& OutcomeCases();

// What a user folder named beyond ASCII must still give: a whole update and
// a zip package, as for any other name.
const std::vector<OutcomeCase>& NamedFolderCases();

void PrintTo(const OutcomeCase& inCase, std::ostream* outStream);

} // namespace UpdaterTests
