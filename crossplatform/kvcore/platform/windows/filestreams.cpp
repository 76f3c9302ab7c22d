/*
 * Implements the streams and folder functions on Win32 file handles. Most failures pass through
 * lastErrorStatus(), which reads the thread's last error, so no other system call may come between
 * the failing call and it.
 */
#include "kvcore/platform/filestreams.h"

#include "kvcore/platform/windows/lasterror.h"

#include <shlobj.h>

namespace kelvane {
namespace {

Status statusOf(BOOL succeeded)
{
    return succeeded ? kOk : lastErrorStatus();
}

Status openFile(FileHandle& file, const Path& path, DWORD access, DWORD disposition)
{
    // While the file is open, others may open it for reading but not for writing, whichever access
    // is asked for here.
    const HANDLE handle =
        CreateFileW(path.c_str(), access, FILE_SHARE_READ, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    // CreateFileW reports failure with this value, not with null, which is what FileHandle takes
    // for empty. Returning early keeps it out of the handle, and a file opened earlier stays open.
    if (handle == INVALID_HANDLE_VALUE)
        return lastErrorStatus();
    file.reset(handle);
    return kOk;
}

Path absolutePath(const Path& path)
{
    // Without a buffer the call gives the length with the terminating null, with one the length
    // without it: for C:\a first 5, then 4. The resize cuts off the extra character.
    Path absolute(GetFullPathNameW(path.c_str(), 0, nullptr, nullptr), L'\0');
    absolute.resize(GetFullPathNameW(path.c_str(), DWORD(absolute.size()), absolute.data(), nullptr));
    return absolute;
}

} // namespace

void FileHandle::reset(void* handle)
{
    if (handle_)
        CloseHandle(handle_);
    handle_ = handle;
}

Status CStreamForRead::open(const Path& path)
{
    return openFile(file_, path, GENERIC_READ, OPEN_EXISTING);
}

Status CStreamForRead::getSize(std::uint64_t& size)
{
    LARGE_INTEGER bytes{};
    const Status status = statusOf(GetFileSizeEx(file_.get(), &bytes));
    size = std::uint64_t(bytes.QuadPart);
    return status;
}

Status CStreamForRead::Read(void* buffer, std::uint32_t size, std::uint32_t& read)
{
    DWORD bytes = 0;
    // At the end of the file ReadFile succeeds with 0 bytes, so the caller learns of the end from
    // the count, not from the status.
    const Status status = statusOf(ReadFile(file_.get(), buffer, size, &bytes, nullptr));
    read = bytes;
    return status;
}

Status CStreamForRead::Rewind()
{
    return statusOf(SetFilePointerEx(file_.get(), LARGE_INTEGER{}, nullptr, FILE_BEGIN));
}

Status CStreamForWrite::create(const Path& path)
{
    return openFile(file_, path, GENERIC_WRITE, CREATE_ALWAYS);
}

Status CStreamForWrite::Write(const void* data, std::uint32_t size)
{
    DWORD written = 0;
    // A write that stores fewer bytes than asked counts as failed too.
    return statusOf(WriteFile(file_.get(), data, size, &written, nullptr) && written == size);
}

Path appendPath(const Path& folder, std::string_view name)
{
    const bool separated = folder.empty() || folder.ends_with(L'\\') || folder.ends_with(L'/');
    return folder + (separated ? L"" : L"\\") + Path(name.begin(), name.end());
}

bool isDirectory(const Path& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    // The invalid value has all bits set, the directory bit included, so it must be ruled out
    // first.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

Status ensureDirectory(const Path& path)
{
    if (isDirectory(path))
        return kOk;
    // The shell refuses relative paths.
    const int error = SHCreateDirectoryExW(nullptr, absolutePath(path).c_str(), nullptr);
    // The shell returns its error code directly, so lastErrorStatus() is not used. The folder may
    // also have appeared since the test above, which is fine.
    return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS ? kOk : Status(HRESULT_FROM_WIN32(error));
}

} // namespace kelvane
