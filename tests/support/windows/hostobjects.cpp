/*
 * Implements the host's side of logging, resources and task completion, with polling for what the
 * engine's threads do later.
 */
#include "support/windows/hostobjects.h"

namespace kelvane::test {

// Tests the condition before the clock, so it runs at least once even with no time allowed.
bool eventually(const std::function<bool()>& condition, int seconds)
{
    const ULONGLONG deadline = GetTickCount64() + seconds * 1000;
    while (!condition()) {
        if (GetTickCount64() > deadline)
            return false;
        Sleep(1);
    }
    return true;
}

HRESULT HostLog::log(std::uint8_t level, std::uint8_t category, const char* text)
{
    add({LogLevel(level), LogCategory(category), text});
    return S_OK;
}

HRESULT HostLog::reserved()
{
    ADD_FAILURE() << "The engine must not call the sink's reserved slot";
    return E_NOTIMPL;
}

// Each call opens a new stream over its own copy of the bytes. The list keeps the streams in place
// as it grows, and they live as long as the log. The caller receives one reference to release.
HRESULT HostLog::openResource(const char* name, iReadStream** stream)
{
    const auto found = resources.find(name);
    if (found == resources.end())
        return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
    *stream = ComPtr<iReadStream>(&opened_.emplace_back(found->second)).detach();
    return S_OK;
}

HRESULT TaskSink::OnCompleted(HRESULT code, IUnknown* result)
{
    EXPECT_FALSE(completed_) << "A task completes only once";
    code_ = code;
    result_ = result;
    // Set last: once `wait` sees this atomic flag, the code and the result are there to read.
    completed_ = true;
    return S_OK;
}

HRESULT TaskSink::wait()
{
    constexpr int kEmulatedWorkSeconds = 600;
    EXPECT_TRUE(eventually([this] { return completed(); }, kEmulatedWorkSeconds)) << "The task did not complete";
    // Still E_PENDING if the time ran out, as the expectation above does not end the test.
    return code_;
}

} // namespace kelvane::test
