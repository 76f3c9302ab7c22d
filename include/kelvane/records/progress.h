// The host's progress callback, and the calling convention of everything that crosses the library's boundary.
#pragma once

#ifdef _WIN32
#define KELVANE_CALL __stdcall
#else
#define KELVANE_CALL
#endif

namespace kelvane {

// Receives the fraction done, 0.0 to 1.0, at most once every 40 ms and never from two threads at once.
// Wherever one is taken it may be null.
using ProgressCallback = void(KELVANE_CALL*)(double fraction);

} // namespace kelvane
