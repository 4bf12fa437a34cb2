#include "base/pixel_memory.h"

#include <cstdint>
#include <cstdlib>
#include <new>

#ifdef __linux__
#include <sys/mman.h>
#endif

// Under the address sanitizer every block comes from the heap, where the
// sanitizer guards its edges; the large blocks' mappings are still built,
// for their test.
#if defined(__SANITIZE_ADDRESS__)
#define QUILBRIX_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUILBRIX_ADDRESS_SANITIZER 1
#endif
#endif
#ifdef QUILBRIX_ADDRESS_SANITIZER
#include <sanitizer/asan_interface.h>
#endif
#if defined(__linux__) && !defined(QUILBRIX_ADDRESS_SANITIZER)
#define QUILBRIX_LARGE_PAGES 1
#endif

namespace quilbrix {

#ifdef __linux__
namespace {

// What a large block of `bytes` maps: whole huge pages.
constexpr std::size_t roundedToHugePages(std::size_t bytes)
{
    return (bytes + HugePixelPage - 1) / HugePixelPage * HugePixelPage;
}

} // namespace

void* mapLargePixelBlock(std::size_t bytes)
{
    // A mapping of its own, rounded up to whole huge pages, with the slack
    // before the first huge page boundary given back.
    const std::size_t rounded = roundedToHugePages(bytes);
    void* mapped
        = mmap(nullptr, rounded + HugePixelPage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        throw std::bad_alloc();
    auto* start = static_cast<char*>(mapped);
    auto* aligned = reinterpret_cast<char*>(
        (reinterpret_cast<std::uintptr_t>(start) + HugePixelPage - 1) / HugePixelPage * HugePixelPage);
    if (aligned > start)
        munmap(start, static_cast<std::size_t>(aligned - start));
    const std::size_t after = static_cast<std::size_t>(start + rounded + HugePixelPage - (aligned + rounded));
    if (after > 0)
        munmap(aligned + rounded, after);
    // Only advice: where the system has no large page free, small ones
    // serve as before.
    madvise(aligned, rounded, MADV_HUGEPAGE);
#ifdef QUILBRIX_ADDRESS_SANITIZER
    ASAN_POISON_MEMORY_REGION(aligned + bytes, rounded - bytes);
#endif
    return aligned;
}

void unmapLargePixelBlock(void* block, std::size_t bytes) noexcept
{
    const std::size_t rounded = roundedToHugePages(bytes);
#ifdef QUILBRIX_ADDRESS_SANITIZER
    // The system may map these addresses again, for memory the sanitizer
    // knows nothing of.
    ASAN_UNPOISON_MEMORY_REGION(block, rounded);
#endif
    munmap(block, rounded);
}
#endif

void* allocatePixelMemory(std::size_t bytes)
{
#ifdef QUILBRIX_LARGE_PAGES
    if (bytes >= LargePixelBlock)
        return mapLargePixelBlock(bytes);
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
        unmapLargePixelBlock(block, bytes);
        return;
    }
#else
    (void)bytes;
#endif
    std::free(block);
}

} // namespace quilbrix
