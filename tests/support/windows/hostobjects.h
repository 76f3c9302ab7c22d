// The objects that a host hands to the engine. They live on the stack or in a fixture, and each fails the test if the
// engine has not given back every reference by its end: declare one before whatever may hold it.
#pragma once

#include "kvnative/utils/comptr.h"
#include "support/coretest.h"
#include "support/memorystream.h"

#include <kelvane/host.h>

#include <atomic>
#include <functional>
#include <list>
#include <map>

namespace kelvane::test {

using win::ComPtr;

// Polls for something that another thread will bring about; false when it has not after a long time.
bool eventually(const std::function<bool()>& condition, int seconds = 20);

template <class Interface>
class HostObject : public Interface {
public:
    HRESULT KELVANE_CALL QueryInterface(REFIID, void** out) final
    {
        ADD_FAILURE() << "The engine must not query a host object";
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG KELVANE_CALL AddRef() final { return ++references_; }
    ULONG KELVANE_CALL Release() final { return --references_; }

    // How many the engine holds.
    int references() const { return references_; }

protected:
    // A task's thread may be a moment behind with its references.
    ~HostObject()
    {
        EXPECT_TRUE(eventually([this] { return references_ <= 0; }) && references_ == 0)
            << references_ << " references on a host object are left";
    }

private:
    std::atomic<int> references_ = 0;
};

// `memory.failingCall` makes one call of either stream fail with kStreamFailure.
struct HostReadStream : HostObject<iReadStream> {
    explicit HostReadStream(std::string bytes = {}) : memory(std::move(bytes)) {}

    HRESULT KELVANE_CALL getSize(std::uint64_t* size) override { return memory.getSize(*size); }
    HRESULT KELVANE_CALL Read(void* buffer, std::uint32_t size, std::uint32_t* read) override
    {
        return memory.Read(buffer, size, *read);
    }
    HRESULT KELVANE_CALL Rewind() override { return memory.Rewind(); }

    MemoryStream memory;
};

struct HostWriteStream : HostObject<iWriteStream> {
    HRESULT KELVANE_CALL Write(const void* data, std::uint32_t size) override { return memory.Write(data, size); }

    MemoryStream memory;
};

// Keeps every line, and serves `resources` by name.
class HostLog final : public HostObject<iLoggingSink>, public LogLines {
public:
    HRESULT KELVANE_CALL log(std::uint8_t level, std::uint8_t category, const char* text) override;
    HRESULT KELVANE_CALL reserved() override;
    HRESULT KELVANE_CALL openResource(const char* name, iReadStream** stream) override;

    std::map<std::string, std::string> resources;

private:
    std::list<HostReadStream> opened_;
};

// Serves one task.
class TaskSink final : public HostObject<iTaskSink> {
public:
    HRESULT KELVANE_CALL OnCompleted(HRESULT code, IUnknown* result) override;

    // The code with which the task completes.
    HRESULT wait();
    bool completed() const { return completed_; }

    // Hands over the result object of the completed task; null if there is none or it lacks the interface.
    template <class Interface>
    ComPtr<Interface> takeResult()
    {
        ComPtr<Interface> object;
        if (const ComPtr<IUnknown> result = std::move(result_))
            result->QueryInterface(Interface::iid, object.putVoid());
        return object;
    }

private:
    HRESULT code_ = E_PENDING;
    ComPtr<IUnknown> result_;
    std::atomic<bool> completed_ = false;
};

} // namespace kelvane::test
