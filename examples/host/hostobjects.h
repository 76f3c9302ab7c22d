// The objects that a host lends to the engine, here all backed by files.
#pragma once

#include "engine.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <future>

namespace fs = std::filesystem;

// The engine counts references on host objects, from any thread, and never queries them.
template <class Interface>
class HostObject : public Interface {
public:
    // Release deletes through a pointer to this class, so only a virtual destructor reaches the
    // members of the derived object and closes its file.
    virtual ~HostObject() = default;

    HRESULT KELVANE_CALL QueryInterface(REFIID, void** out) final { return *out = nullptr, E_NOINTERFACE; }
    ULONG KELVANE_CALL AddRef() final { return ++references_; }
    [[gnu::noinline]] ULONG KELVANE_CALL Release() final
    {
        // The decremented value is kept because the object may be gone by the time of the return,
        // and because a second read of the counter could see another thread's change.
        const ULONG left = --references_;
        if (left == 0)
            delete this;
        return left;
    }

private:
    // Starts at zero, not one: the ComPtr in `make` adds the first reference. An object on the
    // stack to which nobody adds a reference stays at zero and is never deleted by Release.
    std::atomic<ULONG> references_ = 0;
};

template <class Object, class... Arguments>
ComPtr<Object> make(const Arguments&... arguments)
{
    return new Object(arguments...);
}

// A file that cannot be opened raises nothing here. The failure surfaces later, as the error code
// of the first getSize, Read or Rewind.
class FileReader final : public HostObject<kelvane::iReadStream> {
public:
    explicit FileReader(const fs::path& path) : path_(path), file_(path, std::ios::binary) {}

    HRESULT KELVANE_CALL getSize(std::uint64_t* size) override
    {
        std::error_code error;
        *size = fs::file_size(path_, error);
        return error ? HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) : S_OK;
    }

    HRESULT KELVANE_CALL Read(void* buffer, std::uint32_t size, std::uint32_t* read) override
    {
        *read = std::uint32_t(file_.read(static_cast<char*>(buffer), size).gcount());
        // A read that meets the end sets the fail bit along with the end bit, so the end has to
        // count as success. With 84 bytes left and 100 asked for, `*read` is 84 and the result
        // S_OK; the next call gives 0 bytes and again S_OK.
        return file_.good() || file_.eof() ? S_OK : HRESULT_FROM_WIN32(ERROR_READ_FAULT);
    }

    HRESULT KELVANE_CALL Rewind() override
    {
        // After a read past the end the fail bit is still set, and seekg would do nothing until it
        // is cleared.
        file_.clear();
        return file_.seekg(0) ? S_OK : HRESULT_FROM_WIN32(ERROR_SEEK);
    }

private:
    fs::path path_;
    std::ifstream file_;
};

// Opening empties a file that is already there.
class FileWriter final : public HostObject<kelvane::iWriteStream> {
public:
    explicit FileWriter(const fs::path& path) : file_(path, std::ios::binary) {}

    HRESULT KELVANE_CALL Write(const void* data, std::uint32_t size) override
    {
        // Flushing on each call lets a full disk show up in this result; left to the destructor,
        // the error would be lost. A file that never opened fails here too.
        return file_.write(static_cast<const char*>(data), size).flush() ? S_OK : HRESULT_FROM_WIN32(ERROR_WRITE_FAULT);
    }

private:
    std::ofstream file_;
};

// The logging sink is also where the 3D view asks for its label images.
class ConsoleLog final : public HostObject<kelvane::iLoggingSink> {
public:
    explicit ConsoleLog(const fs::path& assets) : assets_(assets) {}

    HRESULT KELVANE_CALL log(std::uint8_t level, std::uint8_t, const char* text) override
    {
        std::fprintf(stderr, "engine %s: %s\n", level == 0 ? "error" : "warning", text);
        return S_OK;
    }

    HRESULT KELVANE_CALL reserved() override { return E_NOTIMPL; }

    HRESULT KELVANE_CALL openResource(const char* name, kelvane::iReadStream** stream) override
    {
        *stream = make<FileReader>(assets_ / name).Detach();
        // Succeeds even when the file is missing, since the reader reports that itself on first
        // use. Detach has passed its single reference on to the caller.
        return S_OK;
    }

private:
    fs::path assets_;
};

// Hands the outcome of one task from the task's thread to the one that waits for it.
class TaskSink final : public HostObject<kelvane::iTaskSink> {
public:
    struct Outcome {
        HRESULT code;
        ComPtr<IUnknown> result;
    };

    HRESULT KELVANE_CALL OnCompleted(HRESULT code, IUnknown* result) override
    {
        // The engine only lends the result, so the ComPtr in Outcome takes a reference that
        // outlasts this call. A promise accepts one value, hence one sink per task.
        outcome_.set_value({code, result});
        return S_OK;
    }

    // Blocks until OnCompleted has run. Call it once: a second get_future on the same promise
    // throws.
    Outcome wait() { return outcome_.get_future().get(); }

private:
    std::promise<Outcome> outcome_;
};

// A file for the header and one for each frame. This host only saves, so the reading half is left out.
class FolderArchive final : public HostObject<kelvane::iLayersArchive> {
public:
    explicit FolderArchive(const fs::path& folder) : folder_(folder) { fs::create_directories(folder); }

    HRESULT KELVANE_CALL writeHeader(const kelvane::LayersHeader* header, std::uint64_t, std::uint64_t) override
    {
        // This writer lives on the stack and is never counted; its file closes when the statement
        // ends.
        return FileWriter(folder_ / "header.bin").Write(header, sizeof *header);
    }

    HRESULT KELVANE_CALL writeFrame(std::int32_t layer, kelvane::FrameKind kind, const std::uint8_t* data,
                                    std::int32_t size) override
    {
        constexpr const char* kKinds[] = {"model-key", "model-delta", "tips-key", "tips-delta"};
        char name[40];
        // Frame kinds count from 1, the table from 0: layer 7 of kind 2 becomes
        // "00007-model-delta.png".
        std::snprintf(name, sizeof name, "%05d-%s.png", layer, kKinds[int(kind) - 1]);
        ++frames, bytes += size;
        return FileWriter(folder_ / name).Write(data, size);
    }

    HRESULT KELVANE_CALL readHeader(kelvane::LayersHeader*) override { return E_NOTIMPL; }
    HRESULT KELVANE_CALL getFrameSize(std::int32_t, kelvane::FrameKind, std::int32_t*) override { return E_NOTIMPL; }
    HRESULT KELVANE_CALL readFrame(std::int32_t, kelvane::FrameKind, std::uint8_t*, std::uint32_t) override
    {
        return E_NOTIMPL;
    }

    int frames = 0;
    double bytes = 0;

private:
    fs::path folder_;
};
