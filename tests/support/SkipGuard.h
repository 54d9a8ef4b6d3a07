#pragma once

// Turns skips that hide a fault into failures: every skip under CI (CI=true),
// where whatever a test needs is there, and everywhere the skip GoogleTest
// gives the tests of a suite whose set-up failed. Installed by the test
// programs' main before the tests run; runs on the thread that ends a test
// (the main thread).
namespace TestSupport {

void InstallSkipGuard();

} // namespace TestSupport
