#include "base/lock_file.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <utility>

namespace quilbrix {

LockFile::~LockFile()
{
    release();
}

LockFile::LockFile(LockFile&& other) noexcept
    : path_(std::move(other.path_))
    , handle_(std::exchange(other.handle_, Closed))
{ }

LockFile& LockFile::operator=(LockFile&& other) noexcept
{
    if (this != &other) {
        release();
        path_ = std::move(other.path_);
        handle_ = std::exchange(other.handle_, Closed);
    }
    return *this;
}

#ifdef _WIN32

std::error_code LockFile::take(const std::filesystem::path& path, LockFile& lock)
{
    // No sharing: a second open fails with a sharing violation while this
    // handle is open, and Windows closes it, and deletes the file, when
    // the process ends in any way. A reparse point (a link) at the name is
    // opened as itself, never followed.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ | DELETE, 0, nullptr, OPEN_ALWAYS,
        FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION)
            return std::make_error_code(std::errc::resource_unavailable_try_again);
        return std::error_code(static_cast<int>(error), std::system_category());
    }
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(file, &info)
        || (info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) != 0) {
        CloseHandle(file);
        return std::make_error_code(std::errc::file_exists);
    }
    lock.release();
    lock.path_ = path;
    lock.handle_ = reinterpret_cast<std::intptr_t>(file);
    return {};
}

void LockFile::release() noexcept
{
    if (handle_ == Closed)
        return;
    CloseHandle(reinterpret_cast<HANDLE>(handle_)); // deletes the file
    handle_ = Closed;
}

#else

std::error_code LockFile::take(const std::filesystem::path& path, LockFile& lock)
{
    // The holder removes the file before letting go. Whoever opened the
    // removed file meanwhile holds a lock on a name that no longer leads
    // to it, and tries again on the new file.
    for (;;) {
        int descriptor;
        do
            descriptor = ::open(path.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
        while (descriptor < 0 && errno == EINTR);
        if (descriptor < 0)
            return std::error_code(errno, std::generic_category());
        struct stat opened;
        if (::fstat(descriptor, &opened) != 0 || !S_ISREG(opened.st_mode)) {
            ::close(descriptor);
            return std::make_error_code(std::errc::file_exists);
        }
        int locked;
        do
            locked = ::flock(descriptor, LOCK_EX | LOCK_NB);
        while (locked != 0 && errno == EINTR);
        if (locked != 0) {
            const int error = errno;
            if (error == EWOULDBLOCK) {
                ::close(descriptor);
                return std::make_error_code(std::errc::resource_unavailable_try_again);
            }
            // A file system without locks (some network ones): there is
            // nothing to exclude others with, and refusing every save there
            // would be worse; the lock file still marks the work under way.
            if (error != ENOLCK && error != EOPNOTSUPP && error != ENOSYS) {
                ::close(descriptor);
                return std::error_code(error, std::generic_category());
            }
        }
        struct stat named;
        if (::lstat(path.c_str(), &named) == 0 && named.st_dev == opened.st_dev && named.st_ino == opened.st_ino) {
            lock.release();
            lock.path_ = path;
            lock.handle_ = descriptor;
            return {};
        }
        ::close(descriptor);
    }
}

void LockFile::release() noexcept
{
    if (handle_ == Closed)
        return;
    // Removed while still held, so that nobody takes a lock on a file that
    // is about to disappear under them; and only while the name still leads
    // to this file, never to a lock someone else took after a hand removed
    // this one.
    struct stat opened, named;
    if (::fstat(static_cast<int>(handle_), &opened) == 0 && ::lstat(path_.c_str(), &named) == 0
        && named.st_dev == opened.st_dev && named.st_ino == opened.st_ino)
        ::unlink(path_.c_str());
    ::close(static_cast<int>(handle_));
    handle_ = Closed;
}

#endif

} // namespace quilbrix
