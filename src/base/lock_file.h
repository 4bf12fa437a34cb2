#pragma once

#include <cstdint>
#include <filesystem>
#include <system_error>

namespace quilbrix {

// A lock on a name in a folder, held while the object lives, so that two
// programs (the window, quilbrix-batch, two rules of one make -j) never
// write the same files at once.
//
// The lock is the system's own lock on the open lock file (flock on POSIX,
// an open without sharing on Windows), not the file's mere presence: the
// system lets go of it when the process ends, however it ends, so a lock
// left by a killed program is simply taken over by the next one, with no
// guess about whether its owner still runs. The file is removed when the
// lock is let go; one left by a killed program stays until then.
//
// The lock file is opened without following a link and without blocking,
// for reading only, and nothing is ever written into it: whatever someone
// planted at its name, taking the lock changes nothing outside the folder.
class LockFile {
public:
    LockFile() = default;
    ~LockFile();
    LockFile(LockFile&& other) noexcept;
    LockFile& operator=(LockFile&& other) noexcept;
    LockFile(const LockFile&) = delete;
    LockFile& operator=(const LockFile&) = delete;

    // Takes the lock at `path`. Returns an empty code and the held lock, or
    // std::errc::resource_unavailable_try_again when another process holds
    // it, or the system's reason for failing (a link or anything but a
    // regular file at that name gives std::errc::too_many_symbolic_link_levels
    // or std::errc::file_exists). Where the file system has no locks at all
    // (some network ones), the lock is taken without excluding anyone.
    static std::error_code take(const std::filesystem::path& path, LockFile& lock);

    bool held() const { return handle_ != Closed; }
    const std::filesystem::path& path() const { return path_; }

private:
    static constexpr std::intptr_t Closed = -1;
    void release() noexcept;

    std::filesystem::path path_;
    std::intptr_t handle_ = Closed;
};

} // namespace quilbrix
