#pragma once

#include "base/file_layer.h"

#include <functional>
#include <system_error>

#if !defined(_WIN32)
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace quilbrix::testing {

// A file layer whose calls (creating, writing, flushing, closing, renaming,
// removing, syncing a folder) are counted from 1 and fail, as on a full
// disk, where `fails` says so; every other call is the system's.
class FailingFiles final : public FileLayer {
public:
    explicit FailingFiles(std::function<bool(int call)> fails)
        : fails_(std::move(fails))
    { }

    int calls() const { return calls_; }

    std::error_code create(const std::filesystem::path& p, const std::filesystem::path& m, Handle& h) override
    {
        if (const std::error_code ec = next())
            return ec;
        return systemFiles().create(p, m, h);
    }
    std::error_code write(Handle h, const std::uint8_t* b, std::size_t n) override
    {
        if (const std::error_code ec = next())
            return ec;
        return systemFiles().write(h, b, n);
    }
    std::error_code flush(Handle h) override
    {
        if (const std::error_code ec = next())
            return ec;
        return systemFiles().flush(h);
    }
    std::error_code close(Handle h) override
    {
        // The handle is closed whatever the answer, as the system does.
        const std::error_code closed = systemFiles().close(h);
        if (const std::error_code ec = next())
            return ec;
        return closed;
    }
    std::error_code rename(const std::filesystem::path& a, const std::filesystem::path& b) override
    {
        if (const std::error_code ec = next())
            return ec;
        return systemFiles().rename(a, b);
    }
    std::error_code remove(const std::filesystem::path& p) override
    {
        if (const std::error_code ec = next())
            return ec;
        return systemFiles().remove(p);
    }
    std::error_code syncFolder(const std::filesystem::path& f) override
    {
        if (const std::error_code ec = next())
            return ec;
        return systemFiles().syncFolder(f);
    }

private:
    std::error_code next()
    {
        return fails_(++calls_) ? std::make_error_code(std::errc::no_space_on_device) : std::error_code();
    }

    std::function<bool(int)> fails_;
    int calls_ = 0;
};

#if !defined(_WIN32)
// Runs `work` in a child process whose file layer ends the process, as a
// kill -9 would (no destructor runs, no lock is let go but by the system),
// just before its call `n`; returns once the child is gone.
inline void runKilledBeforeCall(int n, const std::function<void(FileLayer&)>& work)
{
    const pid_t child = fork();
    if (child == 0) {
        FailingFiles layer([n](int call) {
            if (call == n)
                _exit(0);
            return false;
        });
        try {
            work(layer);
        } catch (...) {
        }
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
}
#endif

} // namespace quilbrix::testing
