// The command link to the printer: one line out, one line back, over a port that is checked before every command and
// opened again when its USB adapter has been unplugged and plugged in.
#pragma once

#include "kvcore/platform/sync.h"
#include "kvnative/serial/serialdevice.h"
#include "kvnative/utils/comroot.h"

#include <kelvane/serialport.h>

#include <string_view>

namespace kelvane::win {

class CSerialPort final : public CComRoot<ISerialPort> {
public:
    explicit CSerialPort(std::unique_ptr<iSerialDevice> device) : device_(std::move(device)) {}

    // Checks the name and opens the port.
    HRESULT initialize(std::wstring portName);

    HRESULT KELVANE_CALL Close() override;
    HRESULT KELVANE_CALL Command(const wchar_t* text, BSTR* reply) override;

private:
    HRESULT openPort();
    HRESULT checkReady();
    HRESULT ensureReadyWithRetry();

    HRESULT writeLine(std::string_view line);
    HRESULT readLine(std::string& line);
    HRESULT awaitDevice(std::uint64_t deadline);

    const std::unique_ptr<iSerialDevice> device_;
    std::wstring devicePath_;
    Mutex lock_;                          // held for a whole command
    std::atomic<int> waitingToClose_ = 0; // tells a command that holds the lock to stop waiting for the device
};

} // namespace kelvane::win
