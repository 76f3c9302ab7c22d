/*
 * Sends a command to the printer and waits for its one-line reply, with a lock so that commands
 * cannot mix. Command first makes sure that the port is ready, reopening it if need be, then runs
 * writeLine and readLine, each with its own deadline. Both pause in awaitDevice when nothing
 * moves, and there they also learn that Close is waiting for the lock. Close is not final: the
 * next Command finds the port shut and opens it again.
 */
#include "kvnative/serial/serialport.h"

#include "kvcore/utils/ascii.h"
#include "kvcore/utils/text.h"
#include "kvnative/utils/automation.h"

#include <array>
#include <optional>

namespace kelvane::win {
namespace {

// The macro form can be used in a constant expression. The value is 0x80070002.
constexpr HRESULT kUnplugged = __HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
constexpr HRESULT kReplyTooLong = HRESULT(0x800710F0);
constexpr DWORD kReplugDelayMs = 1000;
constexpr DWORD kPollDelayMs = 5;
constexpr std::size_t kReplyBufferSize = 2048;

// Requires upper case.
HRESULT validatePortName(std::wstring_view name)
{
    // Accepts COM and one to three digits: "COM7" and "COM123" pass, while "COM" is too short,
    // "COM1234" too long and "COM1A" has a letter after the prefix.
    const bool valid = name.starts_with(L"COM") && name.size() >= 4 && name.size() <= 6 &&
                       name.find_first_not_of(L"0123456789", 3) == name.npos;
    return valid ? S_OK : E_INVALIDARG;
}

std::string toAnsi(std::wstring_view text)
{
    // Called twice: with size 0 it only returns the length needed, then it fills a buffer of that
    // length. Empty text gives length 0 and so an empty string.
    const auto convert = [&](char* out, int size) {
        return WideCharToMultiByte(CP_THREAD_ACP, 0, text.data(), int(text.size()), out, size, nullptr, nullptr);
    };
    std::string bytes(convert(nullptr, 0), 0);
    convert(bytes.data(), int(bytes.size()));
    return bytes;
}

std::wstring fromAnsi(std::string_view bytes)
{
    // One wide character per byte is room enough, since multibyte characters take more bytes than
    // they yield. The second resize trims the surplus.
    std::wstring text(bytes.size(), 0);
    text.resize(MultiByteToWideChar(CP_THREAD_ACP, 0, bytes.data(), int(bytes.size()), text.data(), int(text.size())));
    return text;
}

// The first line that is not empty, once its end has arrived.
std::optional<std::string_view> parseResponseLine(std::string_view received)
{
    // "\r\nok" gives nothing yet; "\r\nok\r\n" gives start 2, end 4 and the line "ok". If only
    // line ends have arrived, start is npos, the second search finds nothing either, and the
    // caller reads on.
    const std::size_t start = received.find_first_not_of("\r\n");
    const std::size_t end = received.find_first_of("\r\n", start);
    if (end == received.npos)
        return {};
    return received.substr(start, end - start);
}

} // namespace

HRESULT CSerialPort::initialize(std::wstring portName)
{
    // Comes before the check, which knows only upper case, so "com3" is accepted.
    std::ranges::transform(portName, portName.begin(), toAsciiUpper<wchar_t>);
    KV_CHECK(validatePortName(portName));
    // Without the device prefix, Windows would not find ports from COM10 upwards.
    devicePath_ = LR"(\\.\)" + portName;
    KV_CHECK(openPort());
    return S_OK;
}

HRESULT CSerialPort::Close()
{
    // Raised before the lock is requested, so that a command holding it gives up the next time a
    // transfer moves nothing. A counter rather than a flag, so that one Close finishing does not
    // cancel the request of another.
    ++waitingToClose_;
    const std::lock_guard lock(lock_);
    // Lowered only once the lock is held; later commands must not be aborted by a Close that is
    // already being served.
    --waitingToClose_;
    device_->close();
    return S_OK;
}

HRESULT CSerialPort::Command(const wchar_t* text, BSTR* reply)
try {
    if (!reply)
        return KV_FAIL(E_POINTER);
    const std::lock_guard lock(lock_);
    KV_CHECK(ensureReadyWithRetry());

    // Null text is sent as an empty command, a carriage return alone.
    const std::string command = toAnsi(text ? text : L"");
    KV_CHECK(writeLine(command + '\r'));
    logInfoCategory(LogCategory::Serial, "Sent: %s", command.c_str());

    // The caller's reply is assigned only after a full line has arrived, so on failure it is left
    // as it was.
    std::string answer;
    const HRESULT received = readLine(answer);
    if (received == kReplyTooLong)
        return received;
    KV_CHECK(received);
    logInfoCategory(LogCategory::Serial, "Received: %s", answer.c_str());
    *reply = makeBstr(fromAnsi(answer));
    return S_OK;
}
KV_GUARD

HRESULT CSerialPort::openPort()
{
    // The old handle has to go first: the port is opened without sharing and could not be opened
    // twice.
    device_->close();
    KV_CHECK(device_->open(devicePath_));
    if (const HRESULT configured = device_->configure(); FAILED(configured)) {
        // Left open, the port would pass for ready, and commands would go out at whatever speed it happens to have.
        device_->close();
        return configured;
    }
    logInfo("Opened the serial port %s", toUtf8(devicePath_.c_str()).c_str());
    return S_OK;
}

HRESULT CSerialPort::checkReady()
{
    if (!device_->isOpen())
        return E_HANDLE;
    // Also discards a late answer to an earlier command that timed out, which would otherwise be
    // read as the reply to the next one.
    KV_PROPAGATE(device_->purge());
    KV_CHECK(device_->queryState());
    return S_OK;
}

HRESULT CSerialPort::ensureReadyWithRetry()
{
    if (SUCCEEDED(checkReady()))
        return S_OK;
    if (SUCCEEDED(openPort()) && SUCCEEDED(checkReady())) {
        logInfo("The serial port has been reopened OK");
        return S_OK;
    }
    // An adapter that is plugged in again gets its name back only while nobody holds the old port.
    device_->close();
    device_->sleep(kReplugDelayMs);
    KV_CHECK(openPort());
    KV_CHECK(checkReady());
    return S_OK;
}

HRESULT CSerialPort::writeLine(std::string_view line)
{
    // One deadline for the whole line, not renewed by partial writes. It also keeps running while
    // the port is being reopened.
    const std::uint64_t deadline = device_->milliseconds() + kSerialTimeoutMs;
    for (bool first = true; !line.empty(); first = false) {
        DWORD written = 0;
        HRESULT result = device_->write(line, written);
        // Only before anything has gone out can the line be sent again without the printer seeing part of it twice.
        if (first && result == kUnplugged) {
            logWarning("E_UNPLUG error while writing the port");
            device_->close();
            KV_PROPAGATE(ensureReadyWithRetry());
            result = device_->write(line, written);
        }
        // The resend happens once; if it fails too, its error ends the command.
        KV_PROPAGATE(result);
        if (written == 0)
            KV_PROPAGATE(awaitDevice(deadline));
        // A write may take only part of the line: if 3 of 5 bytes went out, the next pass sends
        // the last 2.
        line.remove_prefix(written);
    }
    return S_OK;
}

HRESULT CSerialPort::readLine(std::string& line)
{
    const std::uint64_t deadline = device_->milliseconds() + kSerialTimeoutMs;
    std::array<char, kReplyBufferSize> buffer;
    for (std::size_t count = 0; count < buffer.size();) {
        DWORD received = 0;
        // Appends to what came before, because a line can arrive in pieces. The whole buffer is
        // then parsed again: "o" gives nothing, "ok\r" completes the line.
        KV_PROPAGATE(device_->read(std::span(buffer).subspan(count), received));
        count += received;
        if (const auto complete = parseResponseLine({buffer.data(), count})) {
            line = *complete;
            return S_OK;
        }
        if (received == 0)
            KV_PROPAGATE(awaitDevice(deadline));
    }
    // The buffer is full and still holds no complete line.
    return kReplyTooLong;
}

// After a read or write that moved nothing: pauses before the next one, or gives the reason to stop.
HRESULT CSerialPort::awaitDevice(std::uint64_t deadline)
{
    // Tested before the deadline, so a pending Close is reported as an abort even when time has
    // run out as well.
    if (waitingToClose_ > 0)
        return HRESULT_FROM_WIN32(ERROR_OPERATION_ABORTED);
    if (device_->milliseconds() >= deadline)
        return HRESULT_FROM_WIN32(ERROR_TIMEOUT);
    device_->sleep(kPollDelayMs);
    return S_OK;
}

} // namespace kelvane::win
