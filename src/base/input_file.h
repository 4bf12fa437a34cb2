#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

namespace quilbrix {

// A file opened for reading only once it is known to be a regular file.
// What a path names is looked at before it is opened, and again on the open
// handle, and the open itself never waits: a FIFO, a device, a socket or a
// folder is refused at once instead of blocking the program on a writer
// that never comes. Every room reads its files through this.
class InputFile {
public:
    // Opens `path`. Throws Error "Impossible d'ouvrir le fichier <path>"
    // (the path in UTF-8) when it names nothing, anything but a regular file
    // (links are followed), or a file that cannot be opened.
    explicit InputFile(const std::filesystem::path& path);
    ~InputFile();
    InputFile(InputFile&& other) noexcept;
    InputFile& operator=(InputFile&& other) noexcept;
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    // The size the file had when it was opened.
    std::uint64_t size() const { return size_; }

    const std::filesystem::path& path() const { return path_; }

    // Reads up to `count` bytes from `offset` into `into` and returns how
    // many it read: fewer only where the file ends. Throws Error "Erreur de
    // lecture du fichier <path>" when the system fails the read.
    std::size_t readAt(std::uint64_t offset, void* into, std::size_t count) const;

    // The bytes from `offset` to the end, at most `count` of them.
    std::vector<std::uint8_t> read(std::uint64_t offset, std::size_t count) const;

private:
    std::filesystem::path path_;
    std::uint64_t size_ = 0;
#ifdef _WIN32
    void* handle_ = nullptr;
#else
    int descriptor_ = -1;
#endif
    void close() noexcept;
};

} // namespace quilbrix
