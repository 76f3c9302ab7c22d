// A folder for a test's files, removed with all that it holds when the test ends.
#pragma once

#include "kvcore/platform/filestreams.h"
#include "kvcore/utils/failure.h"

#include <filesystem>
#include <random>

namespace kelvane::test {

class ScratchFolder {
public:
    ScratchFolder()
    {
        do {
            path_ = std::filesystem::temp_directory_path() / ("kelvane-" + std::to_string(std::random_device()()));
        } while (!std::filesystem::create_directory(path_));
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    ~ScratchFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }

    Path path() const { return path_.wstring(); }

    // Gives the new file's path.
    Path write(std::string_view name, std::string_view bytes) const
    {
        const Path file = appendPath(path(), name);
        CStreamForWrite stream;
        throwIfFailed(stream.create(file));
        throwIfFailed(stream.Write(bytes.data(), std::uint32_t(bytes.size())));
        return file;
    }

private:
    std::filesystem::path path_;
};

} // namespace kelvane::test
