// The calling thread's last system error as a result code.
#pragma once

#include <kelvane/status.h>

#include <windows.h>

namespace kelvane {

// Always a failure, even when the call that failed forgot to say why.
inline Status lastErrorStatus()
{
    const DWORD error = GetLastError();
    return error == ERROR_SUCCESS ? kFail : Status(HRESULT_FROM_WIN32(error));
}

} // namespace kelvane
