#include "base/pixel_memory.h"

#include <cstdint>
#include <cstdlib>
#include <new>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace quilbrix {

// Under the address sanitizer every block comes from the heap, where the
// sanitizer guards its edges.
#if defined(__SANITIZE_ADDRESS__)
#define QUILBRIX_HEAP_ONLY 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUILBRIX_HEAP_ONLY 1
#endif
#endif
#if defined(__linux__) && !defined(QUILBRIX_HEAP_ONLY)
#define QUILBRIX_LARGE_PAGES 1
#endif

#ifdef QUILBRIX_LARGE_PAGES
namespace {

constexpr std::size_t HugePage = std::size_t { 2 } << 20;

// What a large block of `bytes` maps: whole 2 MB pages.
constexpr std::size_t roundedToHugePages(std::size_t bytes)
{
    return (bytes + HugePage - 1) / HugePage * HugePage;
}

} // namespace
#endif

void* allocatePixelMemory(std::size_t bytes)
{
#ifdef QUILBRIX_LARGE_PAGES
    if (bytes >= LargePixelBlock) {
        // A mapping of its own, rounded up to whole 2 MB pages, with the
        // slack before the first 2 MB boundary given back.
        const std::size_t rounded = roundedToHugePages(bytes);
        void* mapped
            = mmap(nullptr, rounded + HugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapped == MAP_FAILED)
            throw std::bad_alloc();
        auto* start = static_cast<char*>(mapped);
        auto* aligned = reinterpret_cast<char*>(
            (reinterpret_cast<std::uintptr_t>(start) + HugePage - 1) / HugePage * HugePage);
        if (aligned > start)
            munmap(start, static_cast<std::size_t>(aligned - start));
        const std::size_t after = static_cast<std::size_t>(start + rounded + HugePage - (aligned + rounded));
        if (after > 0)
            munmap(aligned + rounded, after);
        // Only advice: where the system has no large page free, small ones
        // serve as before.
        madvise(aligned, rounded, MADV_HUGEPAGE);
        return aligned;
    }
#endif
    void* block = std::malloc(bytes == 0 ? 1 : bytes);
    if (!block)
        throw std::bad_alloc();
    return block;
}

void freePixelMemory(void* block, std::size_t bytes) noexcept
{
#ifdef QUILBRIX_LARGE_PAGES
    if (bytes >= LargePixelBlock) {
        munmap(block, roundedToHugePages(bytes));
        return;
    }
#else
    (void)bytes;
#endif
    std::free(block);
}

} // namespace quilbrix
