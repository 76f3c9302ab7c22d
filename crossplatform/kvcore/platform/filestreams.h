// Files and folders. Failures are the system's own codes and are left to the caller to log.
#pragma once

#include "kvcore/utils/streams.h"

#include <string>
#include <string_view>

namespace kelvane {

using Path = std::wstring;

// An open file of the system, closed with this object.
class FileHandle {
public:
    FileHandle() = default;
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    ~FileHandle() { reset(nullptr); }

    void reset(void* handle);
    void* get() const { return handle_; }

private:
    void* handle_ = nullptr;
};

class CStreamForRead final : public iStreamForRead {
public:
    // Others may read the file meanwhile.
    Status open(const Path& path);

    Status getSize(std::uint64_t& size) override;
    Status Read(void* buffer, std::uint32_t size, std::uint32_t& read) override;
    Status Rewind() override;

private:
    FileHandle file_;
};

class CStreamForWrite final : public iStreamForWrite {
public:
    // Replaces a file of that name.
    Status create(const Path& path);

    Status Write(const void* data, std::uint32_t size) override;

private:
    FileHandle file_;
};

// `name` is one of the engine's own ASCII file names.
Path appendPath(const Path& folder, std::string_view name);

bool isDirectory(const Path& path);

// Creates the folder and its missing parents; one that exists is fine.
Status ensureDirectory(const Path& path);

} // namespace kelvane
