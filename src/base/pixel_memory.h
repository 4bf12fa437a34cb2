#pragma once

#include <cstddef>

namespace quilbrix {

// Memory for the pixels of a surface, left as the system gives it.
//
// A plane of 2048 × 2048 pixels is 16 MB, 4096 pages of 4 KB: the system
// hands each page out on its first touch, and at that size handing them
// out costs more than everything the road does with the pixels. So a large
// block is aligned on 2 MB and the system is asked to back it with pages
// of 2 MB where it can (Linux), 512 times fewer page faults. Small blocks
// come from the ordinary heap, and so does every block under the address
// sanitizer, which guards the edges of heap blocks only.
void* allocatePixelMemory(std::size_t bytes);
void freePixelMemory(void* block, std::size_t bytes) noexcept;

// From this size on a block is allocated as a large one.
inline constexpr std::size_t LargePixelBlock = std::size_t { 4 } << 20;

#ifdef __linux__
// The size of the pages a large block is aligned on and asked to be backed
// with.
inline constexpr std::size_t HugePixelPage = std::size_t { 2 } << 20;

// A large block of `bytes` bytes as allocatePixelMemory makes it outside
// the sanitizer: a mapping of its own, aligned on HugePixelPage, of
// `bytes` rounded up to whole such pages. Under the address sanitizer the
// pages' bytes after the block are poisoned, so that it reports a write
// past the block's end that the mapping would let through. Freed by
// unmapLargePixelBlock with the same size. Throws std::bad_alloc when the
// system has no room.
void* mapLargePixelBlock(std::size_t bytes);
void unmapLargePixelBlock(void* block, std::size_t bytes) noexcept;
#endif

} // namespace quilbrix
