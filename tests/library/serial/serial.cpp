// Needs the stand-in printer that `launch`, beside this file, puts behind COM7.

#include "support/windows/library.h"

#include <oleauto.h>
#include <thread>

namespace kelvane::test {
namespace {

class Serial : public LibraryTest {
protected:
    // The reply arrives as a BSTR that the caller has to free, so it is copied first. A null reply
    // becomes an empty string.
    std::wstring ask(const wchar_t* command)
    {
        BSTR text = nullptr;
        EXPECT_EQ(port->Command(command, &text), S_OK);
        const std::wstring reply = text ? text : L"";
        SysFreeString(text);
        return reply;
    }

    ComPtr<ISerialPort> port;
};

TEST_F(Serial, OnlyComPortsThatExistAreOpened)
{
    for (const wchar_t* name : {L"", L"COM", L"COM1000", L"COMX", L"LPT1", L"COM1a"})
        EXPECT_EQ(dll.openSerialPort(name, port.put()), E_INVALIDARG) << name;
    // Each of the six refused names still leaves its line in the log.
    EXPECT_EQ(log.count("initialize ("), 6);
    EXPECT_EQ(dll.openSerialPort(L"Com999", port.put()), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
    EXPECT_TRUE(log.hasFailure("openPort"));
    EXPECT_FALSE(port);
}

TEST_F(Serial, CommandsGetTheirOwnRepliesAndReopenAClosedPort)
{
    ASSERT_EQ(dll.openSerialPort(L"com7", port.put()), S_OK);
    EXPECT_TRUE(log.contains(R"(Opened the serial port \\.\COM7)"));
    // The %s must come back untouched, which shows that neither the command nor its log line is
    // used as a format.
    EXPECT_EQ(ask(L"M105 100%s"), L"[M105 100%s]");
    EXPECT_TRUE(log.contains("Sent: M105 100%s"));
    EXPECT_EQ(log.lines().back().text, "Received: [M105 100%s]");
    EXPECT_EQ(log.lines().back().category, LogCategory::Serial);
    EXPECT_EQ(port->Command(L"", nullptr), E_POINTER);

    EXPECT_EQ(port->Close(), S_OK);
    EXPECT_EQ(port->Close(), S_OK);
    // Two threads send on the closed port at once. Whichever comes first reopens it, the other
    // must not do so again, and each gets its own reply. The character that cannot be sent arrives
    // as a question mark.
    const std::jthread other([&] { EXPECT_EQ(ask(L"25° 汎"), L"[25° ?]"); });
    EXPECT_EQ(ask(nullptr), L"[]");
    EXPECT_EQ(log.count("The serial port has been reopened OK"), 1);
}

} // namespace
} // namespace kelvane::test
