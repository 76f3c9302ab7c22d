/*
 * Carries out the serial device's operations with blocking Win32 calls on one port handle, and
 * supplies the system's clock and sleep. open has to succeed before the port is configured,
 * purged, queried, read or written. Failures come back as the system's last error.
 */
#include "kvnative/serial/serialdevice.h"

#include "kvcore/platform/filestreams.h"
#include "kvcore/platform/system.h"
#include "kvcore/platform/windows/lasterror.h"

namespace kelvane::win {
namespace {

// Must directly follow the system call, before another one can overwrite the last error.
HRESULT resultOf(BOOL succeeded)
{
    return succeeded ? kOk : lastErrorStatus();
}

class SystemSerialDevice final : public iSerialDevice {
public:
    HRESULT open(const std::wstring& path) override
    {
        // Serial ports have to be opened with a share mode of 0, so a second open fails while this
        // handle lives. Without the overlapped flag, reads and writes block.
        const HANDLE port =
            CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        // CreateFileW signals failure with INVALID_HANDLE_VALUE, not null. Stored in port_, that
        // value would make isOpen return true.
        if (port == INVALID_HANDLE_VALUE)
            return lastErrorStatus();
        port_.reset(port);
        return S_OK;
    }

    void close() override { port_.reset(nullptr); }
    bool isOpen() const override { return port_.get() != nullptr; }

    HRESULT configure() override
    {
        // Fields not named here are zero, which leaves hardware and software flow control off.
        DCB state = {.DCBlength = sizeof state,
                     .BaudRate = CBR_115200,
                     .fBinary = TRUE,
                     .ByteSize = 8,
                     .Parity = NOPARITY,
                     .StopBits = ONESTOPBIT};
        // The limits cover a whole transfer, with none on the gap between bytes. A read that does
        // not fill its buffer returns after 500 ms with what has come, possibly 0 bytes, and still
        // counts as a success.
        COMMTIMEOUTS timeouts = {.ReadTotalTimeoutConstant = 500, .WriteTotalTimeoutConstant = 500};
        // && stops at the first failure, so the last error belongs to the call that failed.
        return resultOf(SetCommState(port_.get(), &state) && SetCommTimeouts(port_.get(), &timeouts) &&
                        SetCommMask(port_.get(), EV_RXCHAR | EV_TXEMPTY));
    }

    HRESULT purge() override { return resultOf(PurgeComm(port_.get(), PURGE_TXCLEAR | PURGE_RXCLEAR)); }

    HRESULT queryState() override
    {
        // The settings are thrown away; what matters is whether the driver still answers.
        DCB state = {.DCBlength = sizeof state};
        return resultOf(GetCommState(port_.get(), &state));
    }

    HRESULT write(std::span<const char> bytes, DWORD& written) override
    {
        return resultOf(WriteFile(port_.get(), bytes.data(), DWORD(bytes.size()), &written, nullptr));
    }

    HRESULT read(std::span<char> bytes, DWORD& received) override
    {
        return resultOf(ReadFile(port_.get(), bytes.data(), DWORD(bytes.size()), &received, nullptr));
    }

    std::uint64_t milliseconds() override { return tickCount(); }
    void sleep(DWORD milliseconds) override { Sleep(milliseconds); }

private:
    FileHandle port_;
};

} // namespace

std::unique_ptr<iSerialDevice> makeSystemSerialDevice()
{
    return std::make_unique<SystemSerialDevice>();
}

} // namespace kelvane::win
