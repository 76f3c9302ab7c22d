/*
 * Implements the streams and folder functions with C stdio and std::filesystem, on paths converted
 * to UTF-8. The void* in a FileHandle is a FILE* here. Errors shrink to kFail, without the
 * system's reason. A stream must have been opened or created successfully before its other methods
 * are called.
 */
#include "kvcore/platform/filestreams.h"

#include "kvcore/platform/system.h"

#include <cstdio>
#include <filesystem>
#include <sys/stat.h>

namespace kelvane {
namespace {

Status statusOf(bool succeeded)
{
    return succeeded ? kOk : kFail;
}

std::FILE* stdioFile(const FileHandle& file)
{
    return static_cast<std::FILE*>(file.get());
}

Status openFile(FileHandle& file, const Path& path, const char* mode)
{
    // The new file is opened before the old one is closed. If opening fails, the handle ends up
    // null.
    file.reset(std::fopen(encodeUtf8(path).c_str(), mode));
    return statusOf(file.get());
}

} // namespace

void FileHandle::reset(void* handle)
{
    if (handle_)
        std::fclose(stdioFile(*this));
    handle_ = handle;
}

Status CStreamForRead::open(const Path& path)
{
    return openFile(file_, path, "rb");
}

Status CStreamForRead::getSize(std::uint64_t& size)
{
    struct stat facts {};
    const Status status = statusOf(fstat(fileno(stdioFile(file_)), &facts) == 0);
    size = std::uint64_t(facts.st_size);
    return status;
}

Status CStreamForRead::Read(void* buffer, std::uint32_t size, std::uint32_t& read)
{
    // A short count at the end of the file is no failure: with 10 bytes left, asking for 64 gives
    // 10 and kOk. Only the stream's error flag tells a failed read.
    read = size == 0 ? 0 : std::uint32_t(std::fread(buffer, 1, size, stdioFile(file_)));
    return statusOf(!std::ferror(stdioFile(file_)));
}

Status CStreamForRead::Rewind()
{
    return statusOf(std::fseek(stdioFile(file_), 0, SEEK_SET) == 0);
}

Status CStreamForWrite::create(const Path& path)
{
    return openFile(file_, path, "wb");
}

Status CStreamForWrite::Write(const void* data, std::uint32_t size)
{
    // fwrite returns 0 for an empty item, so size 0 is settled first. The flush makes a failure
    // such as a full disk show here, since the result of closing is not looked at.
    return statusOf(size == 0 ||
                    (std::fwrite(data, size, 1, stdioFile(file_)) == 1 && std::fflush(stdioFile(file_)) == 0));
}

Path appendPath(const Path& folder, std::string_view name)
{
    // An empty folder gets no slash, which would turn a relative name into one at the root.
    const bool separated = folder.empty() || folder.ends_with(L'/');
    return folder + (separated ? L"" : L"/") + Path(name.begin(), name.end());
}

bool isDirectory(const Path& path)
{
    std::error_code error;
    return std::filesystem::is_directory(encodeUtf8(path), error);
}

Status ensureDirectory(const Path& path)
{
    std::error_code error;
    // The return value is false for a folder that already exists, so only the error code is
    // judged.
    std::filesystem::create_directories(encodeUtf8(path), error);
    return statusOf(!error);
}

} // namespace kelvane
