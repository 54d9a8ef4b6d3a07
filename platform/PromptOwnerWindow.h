#pragma once

namespace Corvane::Platform {

// The window that owns the system's prompts raised for this program, such as
// the elevation prompt: its native handle (HWND on Windows), null for none.
// Written by the message thread as the window comes and goes, read by any
// thread; held atomically.
void SetPromptOwnerWindow(void* inNativeHandle);
void* PromptOwnerWindow();

} // namespace Corvane::Platform
