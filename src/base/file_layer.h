#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <system_error>

namespace quilbrix {

// The system calls that writing files is made of, one at a time, each
// reporting its failure as an error code rather than throwing, so that the
// caller can undo what it did before. The program uses systemFiles(); a
// test puts a layer of its own in between to make any call fail.
class FileLayer {
public:
    using Handle = std::uintptr_t;

    virtual ~FileLayer() = default;

    // Creates a new file `path` for writing. Fails (file_exists) when
    // anything stands at that name, a link included, which is never
    // followed: what is written lands in this folder and nowhere else. The
    // file gets the permission bits of `modeOf` when that names a regular
    // file (the file it is to replace), the system's default ones otherwise.
    virtual std::error_code create(
        const std::filesystem::path& path, const std::filesystem::path& modeOf, Handle& handle)
        = 0;
    // Writes all of `size` bytes.
    virtual std::error_code write(Handle handle, const std::uint8_t* bytes, std::size_t size) = 0;
    // Asks the system to start putting what was written on stable storage,
    // without waiting, so that the flushes of several files that follow
    // share their waits. Only a hint: flush() reports what fails.
    virtual void startFlush(Handle handle) { (void)handle; }
    // Waits until what was written is on stable storage (fsync,
    // FlushFileBuffers).
    virtual std::error_code flush(Handle handle) = 0;
    // Closes the handle, whatever it returns.
    virtual std::error_code close(Handle handle) = 0;
    // Renames `from` to `to` in the same folder, replacing `to` if it
    // exists, in one step of the file system.
    virtual std::error_code rename(const std::filesystem::path& from, const std::filesystem::path& to) = 0;
    // Removes a file.
    virtual std::error_code remove(const std::filesystem::path& path) = 0;
    // Makes the renames done in `folder` survive a power cut (fsync of the
    // folder where the system has it; nothing to do where renames go
    // through to the disk themselves).
    virtual std::error_code syncFolder(const std::filesystem::path& folder) = 0;
};

// The system's own calls: POSIX on Linux, the Windows API on Windows
// (MoveFileExW with MOVEFILE_REPLACE_EXISTING and MOVEFILE_WRITE_THROUGH for
// a rename, whatever the C runtime's rename would do there).
FileLayer& systemFiles();

} // namespace quilbrix
