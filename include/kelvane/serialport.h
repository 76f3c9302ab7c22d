// The command line to the printer's controller: 115200 baud, 8 data bits, no parity, one stop bit, no flow control.
#pragma once

#include <kelvane/host.h>

#include <wtypes.h>

namespace kelvane {

// How long Command waits for the device to take the line, and again for the reply. A printer may answer only at the
// end of a long move.
inline constexpr std::uint32_t kSerialTimeoutMs = 10 * 60 * 1000;

// May be used from any thread; commands are served one after the other.
struct ISerialPort : IUnknown {
    static constexpr GUID iid = {0x2AEE1342, 0xD34C, 0x4018, {0xB4, 0x69, 0xC8, 0x38, 0x86, 0x94, 0xB6, 0x67}};

    // Frees the port until the next command opens it again. A command that another thread is running ends first: with
    // ERROR_OPERATION_ABORTED if it is waiting for a silent device.
    virtual HRESULT KELVANE_CALL Close() = 0;

    // Discards whatever the device has sent meanwhile, sends the text (null is empty) and a carriage return, and gives
    // the first line of the answer that is not empty; the caller frees it. A port that was closed or unplugged is
    // opened again. Fails with ERROR_TIMEOUT after kSerialTimeoutMs, and with 0x800710F0 when 2,048 bytes hold no line.
    virtual HRESULT KELVANE_CALL Command(const wchar_t* text, BSTR* reply) = 0;
};

} // namespace kelvane
