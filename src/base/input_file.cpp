#include "base/input_file.h"

#include "base/error.h"
#include "base/paths.h"

#include <algorithm>
#include <system_error>
#include <utility>

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace quilbrix {

namespace {

[[noreturn]] void cannotOpen(const std::filesystem::path& path)
{
    throw Error("Impossible d'ouvrir le fichier " + utf8Text(path));
}

[[noreturn]] void cannotRead(const std::filesystem::path& path)
{
    throw Error("Erreur de lecture du fichier " + utf8Text(path));
}

} // namespace

InputFile::InputFile(const std::filesystem::path& path)
    : path_(path)
{
    // Looked at before the open: opening a FIFO for reading waits for a
    // writer, and some devices never end.
    std::error_code error;
    if (!std::filesystem::is_regular_file(std::filesystem::status(path, error)))
        cannotOpen(path);
#ifdef _WIN32
    // Others may read the file meanwhile but not change it.
    HANDLE handle = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
        FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        cannotOpen(path);
    handle_ = handle;
    LARGE_INTEGER size;
    if (GetFileType(handle) != FILE_TYPE_DISK || !GetFileSizeEx(handle, &size)) {
        close();
        cannotOpen(path);
    }
    size_ = static_cast<std::uint64_t>(size.QuadPart);
#else
    // The path may have changed between the look and the open: the open
    // does not wait whatever it finds, and the handle is looked at again.
    int descriptor;
    do
        descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    while (descriptor < 0 && errno == EINTR);
    if (descriptor < 0)
        cannotOpen(path);
    descriptor_ = descriptor;
    struct stat status { };
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        close();
        cannotOpen(path);
    }
    size_ = static_cast<std::uint64_t>(status.st_size);
#endif
}

InputFile::~InputFile()
{
    close();
}

InputFile::InputFile(InputFile&& other) noexcept
    : path_(std::move(other.path_))
    , size_(other.size_)
#ifdef _WIN32
    , handle_(std::exchange(other.handle_, nullptr))
#else
    , descriptor_(std::exchange(other.descriptor_, -1))
#endif
{ }

InputFile& InputFile::operator=(InputFile&& other) noexcept
{
    if (this != &other) {
        close();
        path_ = std::move(other.path_);
        size_ = other.size_;
#ifdef _WIN32
        handle_ = std::exchange(other.handle_, nullptr);
#else
        descriptor_ = std::exchange(other.descriptor_, -1);
#endif
    }
    return *this;
}

void InputFile::close() noexcept
{
#ifdef _WIN32
    if (handle_)
        CloseHandle(static_cast<HANDLE>(handle_));
    handle_ = nullptr;
#else
    if (descriptor_ >= 0)
        ::close(descriptor_);
    descriptor_ = -1;
#endif
}

std::size_t InputFile::readAt(std::uint64_t offset, void* into, std::size_t count) const
{
    auto* out = static_cast<unsigned char*>(into);
    std::size_t done = 0;
    while (done < count) {
        // Reads of at most 1 GiB each: Windows counts in 32 bits, and Linux
        // gives no more than about 2 GiB at once anyway.
        const std::size_t part = std::min<std::size_t>(count - done, std::size_t { 1 } << 30);
#ifdef _WIN32
        OVERLAPPED at {};
        const std::uint64_t position = offset + done;
        at.Offset = static_cast<DWORD>(position);
        at.OffsetHigh = static_cast<DWORD>(position >> 32);
        DWORD got = 0;
        if (!ReadFile(static_cast<HANDLE>(handle_), out + done, static_cast<DWORD>(part), &got, &at)) {
            if (GetLastError() == ERROR_HANDLE_EOF)
                break;
            cannotRead(path_);
        }
        if (got == 0)
            break;
        done += got;
#else
        const ssize_t got = ::pread(descriptor_, out + done, part, static_cast<off_t>(offset + done));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            cannotRead(path_);
        }
        if (got == 0)
            break;
        done += static_cast<std::size_t>(got);
#endif
    }
    return done;
}

std::vector<std::uint8_t> InputFile::read(std::uint64_t offset, std::size_t count) const
{
    if (offset >= size_)
        return {};
    const std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(count, size_ - offset));
    // A file that shrank since it was opened gives back only what it still
    // holds.
    std::vector<std::uint8_t> bytes(wanted);
    bytes.resize(readAt(offset, bytes.data(), wanted));
    return bytes;
}

} // namespace quilbrix
