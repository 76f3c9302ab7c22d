#include "kvnative/serial/serialport.h"
#include "support/windows/hostobjects.h"

#include <deque>
#include <oleauto.h>
#include <thread>

namespace kelvane::test {
namespace {

constexpr HRESULT kUnplugged = __HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);

// Each queue holds the outcomes of the next calls; when it is empty, they succeed.
struct ScriptedDevice final : win::iSerialDevice {
    std::deque<HRESULT> opens, configurations, states, writes;
    std::deque<std::string> replies;
    std::size_t bytesPerWrite = 2;
    std::function<void()> onSilence = [this] { now += 500; };

    std::wstring path;
    std::string sent;
    bool opened = false;
    std::uint64_t now = 0;

    template <class T>
    static T next(std::deque<T>& script)
    {
        if (script.empty())
            return {};
        const T first = script.front();
        script.pop_front();
        return first;
    }

    HRESULT open(const std::wstring& name) override
    {
        EXPECT_FALSE(opened);
        const HRESULT result = next(opens);
        path = name;
        opened = SUCCEEDED(result);
        return result;
    }
    void close() override { opened = false; }
    bool isOpen() const override { return opened; }
    HRESULT configure() override { return next(configurations); }
    HRESULT purge() override { return S_OK; }
    HRESULT queryState() override { return next(states); }
    HRESULT write(std::span<const char> bytes, DWORD& written) override
    {
        KV_PROPAGATE(next(writes));
        written = DWORD(std::min(bytes.size(), bytesPerWrite));
        sent.append(bytes.data(), written);
        if (written == 0)
            onSilence();
        return S_OK;
    }
    HRESULT read(std::span<char> bytes, DWORD& received) override
    {
        received = DWORD(next(replies).copy(bytes.data(), bytes.size()));
        if (received == 0)
            onSilence();
        EXPECT_TRUE(opened) << "closed under a read";
        return S_OK;
    }
    std::uint64_t milliseconds() override { return now; }
    void sleep(DWORD milliseconds) override { now += milliseconds; }
};

class SerialLink : public CoreTest {
protected:
    void SetUp() override
    {
        ASSERT_EQ(win::createInstance(port, std::unique_ptr<win::iSerialDevice>(&device)), S_OK);
        ASSERT_EQ(port->initialize(L"com12"), S_OK);
    }

    HRESULT command(std::deque<std::string> replies = {"ok\r"})
    {
        device.replies = std::move(replies);
        device.sent.clear();
        BSTR text = nullptr;
        const HRESULT result = port->Command(L"G28 Z", &text);
        reply = text ? text : L"(none)";
        SysFreeString(text);
        return result;
    }

    ScriptedDevice& device = *new ScriptedDevice; // the port owns it
    ComPtr<win::CSerialPort> port;
    std::wstring reply;
};

TEST_F(SerialLink, LinesTravelInPieces)
{
    EXPECT_EQ(device.path, LR"(\\.\COM12)");
    EXPECT_EQ(command({"\r\n", "", "\nO", "K", "\nmore\r"}), S_OK);
    EXPECT_EQ(device.sent, "G28 Z\r");
    EXPECT_EQ(reply, L"OK");

    EXPECT_EQ(command({std::string(2047, 'x'), "\r"}), S_OK);
    EXPECT_EQ(command({std::string(2047, 'x'), "x\r"}), HRESULT(0x800710F0));
}

TEST_F(SerialLink, UnpluggedDeviceGetsTheCommandOnceItIsBack)
{
    device.writes = {kUnplugged};
    device.opens = {kUnplugged};
    EXPECT_EQ(command(), S_OK);
    EXPECT_EQ(device.sent, "G28 Z\r");
    EXPECT_EQ(device.now, 1000u);
    EXPECT_TRUE(log.contains("E_UNPLUG error while writing the port"));
}

TEST_F(SerialLink, FailuresAreReportedAndLeaveThePortUsable)
{
    const std::function<void()> troubles[] = {
        [&] {
            device.writes = {kUnplugged, kUnplugged};
        },
        [&] {
            device.writes = {S_OK, kUnplugged};
        },
        [&] {
            device.states = {E_FAIL}, device.opens = {E_FAIL, kUnplugged};
        },
        [&] {
            device.states = {E_FAIL, E_FAIL, kUnplugged};
        },
    };
    for (const auto& trouble : troubles) {
        log.clear();
        trouble();
        EXPECT_EQ(command(), kUnplugged);
        EXPECT_TRUE(log.hasFailure("Command"));
        EXPECT_EQ(command(), S_OK);
    }
}

TEST_F(SerialLink, PortThatRefusedItsSettingsIsNeverUsed)
{
    port->Close();
    device.configurations = {E_FAIL, E_FAIL, E_FAIL, E_FAIL};
    EXPECT_EQ(command(), E_FAIL);
    EXPECT_EQ(command(), E_FAIL);
    EXPECT_EQ(device.sent, "");
}

TEST_F(SerialLink, DeviceThatIsSilentOrTakesNothingTimesOut)
{
    for (const std::size_t bytesPerWrite : {100, 0}) {
        device.bytesPerWrite = bytesPerWrite;
        device.now = 0;
        EXPECT_EQ(command({"\r\n"}), HRESULT_FROM_WIN32(ERROR_TIMEOUT));
        EXPECT_NEAR(double(device.now), kSerialTimeoutMs, 1000);
    }
}

TEST_F(SerialLink, CloseEndsAWaitingCommandBeforeItClosesThePort)
{
    std::atomic<bool> reading = false;
    device.onSilence = [&] {
        reading = true;
        Sleep(20);
    };
    std::jthread other([&] { EXPECT_EQ(command({}), HRESULT_FROM_WIN32(ERROR_OPERATION_ABORTED)); });
    ASSERT_TRUE(eventually([&] { return reading.load(); }));
    EXPECT_EQ(port->Close(), S_OK);
    other.join();
    EXPECT_FALSE(device.opened);
}

} // namespace
} // namespace kelvane::test
