#include "base/file_layer.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>

namespace quilbrix {

namespace {

#ifdef _WIN32

std::error_code lastError()
{
    return std::error_code(static_cast<int>(GetLastError()), std::system_category());
}

class SystemFiles final : public FileLayer {
public:
    std::error_code create(const std::filesystem::path& path, const std::filesystem::path&, Handle& handle) override
    {
        // CREATE_NEW fails on any name that exists, a link or junction
        // included, so nothing is ever opened through one.
        HANDLE file = CreateFileW(
            path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            // Windows reports a name longer than a file system takes (255
            // characters) as a path not found; say what it is.
            if (path.filename().wstring().size() > 255)
                return std::make_error_code(std::errc::filename_too_long);
            return lastError();
        }
        handle = reinterpret_cast<Handle>(file);
        return {};
    }

    std::error_code write(Handle handle, const std::uint8_t* bytes, std::size_t size) override
    {
        while (size > 0) {
            const DWORD part = static_cast<DWORD>(std::min<std::size_t>(size, DWORD { 1 } << 30));
            DWORD written = 0;
            if (!WriteFile(reinterpret_cast<HANDLE>(handle), bytes, part, &written, nullptr))
                return lastError();
            bytes += written;
            size -= written;
        }
        return {};
    }

    std::error_code flush(Handle handle) override
    {
        if (!FlushFileBuffers(reinterpret_cast<HANDLE>(handle)))
            return lastError();
        return {};
    }

    std::error_code close(Handle handle) override
    {
        if (!CloseHandle(reinterpret_cast<HANDLE>(handle)))
            return lastError();
        return {};
    }

    std::error_code rename(const std::filesystem::path& from, const std::filesystem::path& to) override
    {
        if (!MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            return lastError();
        return {};
    }

    std::error_code remove(const std::filesystem::path& path) override
    {
        if (!DeleteFileW(path.c_str()))
            return lastError();
        return {};
    }

    // MOVEFILE_WRITE_THROUGH has already put each rename on the disk.
    std::error_code syncFolder(const std::filesystem::path&) override { return {}; }
};

#else

std::error_code lastError()
{
    return std::error_code(errno, std::generic_category());
}

class SystemFiles final : public FileLayer {
public:
    std::error_code create(
        const std::filesystem::path& path, const std::filesystem::path& modeOf, Handle& handle) override
    {
        int descriptor;
        do
            descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        while (descriptor < 0 && errno == EINTR);
        if (descriptor < 0)
            return lastError();
        // The replacement keeps the permissions of the file it replaces (a
        // level kept private stays private), which the umask would not.
        struct stat old;
        if (!modeOf.empty() && ::lstat(modeOf.c_str(), &old) == 0 && S_ISREG(old.st_mode)
            && ::fchmod(descriptor, old.st_mode & 07777) != 0) {
            const std::error_code ec = lastError();
            ::close(descriptor);
            ::unlink(path.c_str());
            return ec;
        }
        handle = static_cast<Handle>(descriptor);
        return {};
    }

    std::error_code write(Handle handle, const std::uint8_t* bytes, std::size_t size) override
    {
        while (size > 0) {
            const ssize_t written = ::write(
                static_cast<int>(handle), bytes, std::min<std::size_t>(size, std::size_t { 1 } << 30));
            if (written < 0) {
                if (errno == EINTR)
                    continue;
                return lastError();
            }
            bytes += written;
            size -= static_cast<std::size_t>(written);
        }
        return {};
    }

#ifdef __linux__
    // Starts the write-back, which also gives the file its blocks: when the
    // files of a save are all started before the first fsync, that fsync
    // writes their block allocations and folder entries together, and the
    // next ones find little left to wait for.
    void startFlush(Handle handle) override
    {
        ::sync_file_range(static_cast<int>(handle), 0, 0, SYNC_FILE_RANGE_WRITE);
    }
#endif

    std::error_code flush(Handle handle) override
    {
        if (::fsync(static_cast<int>(handle)) != 0)
            return lastError();
        return {};
    }

    std::error_code close(Handle handle) override
    {
        // A close interrupted by a signal has closed the descriptor all the
        // same on Linux: it is never retried.
        if (::close(static_cast<int>(handle)) != 0 && errno != EINTR)
            return lastError();
        return {};
    }

    std::error_code rename(const std::filesystem::path& from, const std::filesystem::path& to) override
    {
        if (::rename(from.c_str(), to.c_str()) != 0)
            return lastError();
        return {};
    }

    std::error_code remove(const std::filesystem::path& path) override
    {
        if (::unlink(path.c_str()) != 0)
            return lastError();
        return {};
    }

    std::error_code syncFolder(const std::filesystem::path& folder) override
    {
        const std::filesystem::path place = folder.empty() ? std::filesystem::path(".") : folder;
        const int descriptor = ::open(place.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (descriptor < 0)
            return lastError();
        std::error_code result;
        // Some file systems cannot sync a folder at all; there is nothing
        // more a program can do for its renames there.
        if (::fsync(descriptor) != 0 && errno != EINVAL && errno != ENOTSUP)
            result = lastError();
        ::close(descriptor);
        return result;
    }
};

#endif

} // namespace

FileLayer& systemFiles()
{
    static SystemFiles files;
    return files;
}

} // namespace quilbrix
