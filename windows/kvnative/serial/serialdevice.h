// All that the serial link asks of the system, time included, so that a stand-in can play a device that is unplugged or
// stays silent for minutes. Failures are the system's own codes and are left to the caller to log.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace kelvane::win {

class iSerialDevice {
public:
    virtual ~iSerialDevice() = default;

    virtual HRESULT open(const std::wstring& path) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;

    // Applies the line settings and time-outs.
    virtual HRESULT configure() = 0;
    // Discards what waits to be sent and what was received.
    virtual HRESULT purge() = 0;
    // Fails when the device behind an open port has gone.
    virtual HRESULT queryState() = 0;

    // Both return after half a second at most, having moved what they could.
    virtual HRESULT write(std::span<const char> bytes, DWORD& written) = 0;
    virtual HRESULT read(std::span<char> bytes, DWORD& received) = 0;

    virtual std::uint64_t milliseconds() = 0;
    virtual void sleep(DWORD milliseconds) = 0;
};

std::unique_ptr<iSerialDevice> makeSystemSerialDevice();

} // namespace kelvane::win
