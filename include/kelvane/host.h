// The objects that a host implements and hands to the engine. The engine never queries them: it calls their slots,
// holds a reference for as long as it needs one, and gives every reference back.
#pragma once

#include <kelvane/records/progress.h>
#include <kelvane/status.h>

#include <cstdint>
#include <unknwn.h>

namespace kelvane {

struct iReadStream : IUnknown {
    virtual HRESULT KELVANE_CALL getSize(std::uint64_t* size) = 0;
    // Gives fewer bytes than asked for only at the end of the stream.
    virtual HRESULT KELVANE_CALL Read(void* buffer, std::uint32_t size, std::uint32_t* read) = 0;
    virtual HRESULT KELVANE_CALL Rewind() = 0;
};

struct iWriteStream : IUnknown {
    // Writes everything or fails.
    virtual HRESULT KELVANE_CALL Write(const void* data, std::uint32_t size) = 0;
};

// Called on whichever thread has something to say, possibly on several at once.
struct iLoggingSink : IUnknown {
    // Levels: 0 error, 1 warning, 2 info, 3 debug. Category 2 is serial traffic, 0 everything else. The text is UTF-8.
    virtual HRESULT KELVANE_CALL log(std::uint8_t level, std::uint8_t category, const char* text) = 0;
    // Keeps its slot; the engine never calls it.
    virtual HRESULT KELVANE_CALL reserved() = 0;
    // Opens "side-labels.png" or "height-labels.png" for a new 3D view, with one reference for the engine.
    virtual HRESULT KELVANE_CALL openResource(const char* name, iReadStream** stream) = 0;
};

struct iTaskSink : IUnknown {
    // Called exactly once, on the task's thread. The result, which may be null, is only lent: add a reference to keep
    // it.
    virtual HRESULT KELVANE_CALL OnCompleted(HRESULT code, IUnknown* result) = 0;
};

} // namespace kelvane
