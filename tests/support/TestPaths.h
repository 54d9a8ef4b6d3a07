#pragma once

// Paths of this checkout and build folder: fixtures, the helper programs the
// tests start, output folders. Defined by a source CMake generates in the
// build folder (cmake/TestPaths.cmake); each is defined where its build has
// it (the Windows-only programs in the Windows build, and so on).
namespace TestPaths {

// tests/fixtures of the checkout
const char* FixturesDir();
// Where tests save what they drew, for a person to look at.
const char* TestImagesDir();
// The build folder and its updater programs.
const char* BuildDir();
const char* Updater();
const char* UpdaterSignedTest();
const char* UpdaterSigned2of2Test();
const char* Updatectl();
const char* UpdatectlSignedTest();
// Helper programs of the test build.
const char* ArgvRecorder();
const char* RelaunchProbe();
const char* UpdaterRelaunchProbe();
const char* ScriptedInstaller();
const char* AdminScriptedInstaller();
const char* FileHolder();
const char* VersionInfoDump();
const char* ConsoleParent();
const char* ConsoleLogProbe();
const char* TlsProbe();
// Real Windows libraries: the script that fetches them, and where to.
const char* FetchWindowsLibraryScript();
const char* ThirdPartyDir();
// The package consumer's build script.
const char* ConsumerBuildScript();
// The Wine end-to-end tests: the Windows build, the shared prefix, the scripts.
const char* Win64BuildDir();
const char* WineE2ePrefixDir();
const char* WineRunScript();
const char* WinePrefixScript();

} // namespace TestPaths
