// The calling thread's last system error as a result code.
#pragma once

#include <kelvane/status.h>

#include <windows.h>

namespace kelvane {

// Always a failure, even when the call that failed forgot to say why. The system's two ways of saying that memory ran
// short are the one code that the engine gives for it.
inline Status lastErrorStatus()
{
    switch (const DWORD error = GetLastError()) {
    case ERROR_SUCCESS: return kFail;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY: return kOutOfMemory;
    default: return Status(HRESULT_FROM_WIN32(error));
    }
}

} // namespace kelvane
