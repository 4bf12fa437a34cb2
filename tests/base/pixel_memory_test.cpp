// The pixel memory's blocks, small and large. The large blocks' mappings
// are checked on their own too, so that a build with the address
// sanitizer, whose surfaces all come from the heap, still runs their
// arithmetic and sees their edges.
#include "base/pixel_memory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#ifdef __linux__
#include <sys/mman.h>
#include <unistd.h>
#endif

#if defined(__SANITIZE_ADDRESS__)
#define QUILBRIX_TEST_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUILBRIX_TEST_ADDRESS_SANITIZER 1
#endif
#endif
#ifdef QUILBRIX_TEST_ADDRESS_SANITIZER
#include <sanitizer/asan_interface.h>
#endif

namespace quilbrix {
namespace {

// Sizes on either side of the large blocks' threshold and of the huge
// pages' boundaries: a whole number of pages, one byte more, one less, a
// 2048 × 2048 plane and a few pixels more.
const std::vector<std::size_t> BlockSizes
    = { 1, 4096, LargePixelBlock - 1, LargePixelBlock, LargePixelBlock + 1, (std::size_t { 6 } << 20) - 1,
          std::size_t { 2048 } * 2048 * 4, std::size_t { 2048 } * 2048 * 4 + 12 };

// Writes a byte in every 4 KB page of the `bytes` at `block`, and its last
// byte, then reads them back.
void expectEveryPageWritable(unsigned char* block, std::size_t bytes)
{
    std::vector<std::size_t> offsets;
    for (std::size_t at = 0; at < bytes; at += 4096)
        offsets.push_back(at);
    offsets.push_back(bytes - 1);
    for (const std::size_t at : offsets)
        block[at] = static_cast<unsigned char>(at * 7 + 1);
    for (const std::size_t at : offsets)
        ASSERT_EQ(block[at], static_cast<unsigned char>(at * 7 + 1)) << "byte " << at << " of " << bytes;
}

TEST(PixelMemory, EveryBlockHoldsItsBytes)
{
    for (const std::size_t bytes : BlockSizes) {
        auto* block = static_cast<unsigned char*>(allocatePixelMemory(bytes));
        ASSERT_NE(block, nullptr);
        // Surfaces keep 32-bit colours.
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % alignof(std::uint32_t), 0u);
        expectEveryPageWritable(block, bytes);
        freePixelMemory(block, bytes);
    }
}

#ifdef __linux__

// Whether every page of the `bytes` at `start` (page-aligned) is mapped:
// msync refuses a range with a hole in it.
bool wholeRangeMapped(void* start, std::size_t bytes)
{
    return msync(start, bytes, MS_ASYNC) == 0;
}

std::size_t roundedToHugePages(std::size_t bytes)
{
    return (bytes + HugePixelPage - 1) / HugePixelPage * HugePixelPage;
}

// The mapping of a large block, in every build: aligned on a huge page,
// mapped over whole huge pages and no less, every byte of the block
// writable up to its last, and gone once unmapped. Under the address
// sanitizer, which knows nothing of a mapping's bytes, the block's own bytes
// are open and the rest of its last huge page is poisoned.
TEST(PixelMemory, LargeBlockMappingsAreAlignedWholeAndGivenBack)
{
    for (const std::size_t bytes : BlockSizes) {
        if (bytes < LargePixelBlock)
            continue;
        SCOPED_TRACE(bytes);
        const std::size_t rounded = roundedToHugePages(bytes);
        auto* block = static_cast<unsigned char*>(mapLargePixelBlock(bytes));
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % HugePixelPage, 0u);
        EXPECT_TRUE(wholeRangeMapped(block, rounded));
        expectEveryPageWritable(block, bytes);
#ifdef QUILBRIX_TEST_ADDRESS_SANITIZER
        EXPECT_EQ(__asan_region_is_poisoned(block, bytes), nullptr);
        if (rounded > bytes) {
            EXPECT_EQ(__asan_region_is_poisoned(block + bytes, rounded - bytes), block + bytes);
            EXPECT_TRUE(__asan_address_is_poisoned(block + rounded - 1));
        }
#endif
        unmapLargePixelBlock(block, bytes);
        EXPECT_FALSE(wholeRangeMapped(block, static_cast<std::size_t>(sysconf(_SC_PAGESIZE))));
        EXPECT_FALSE(wholeRangeMapped(block + rounded - 4096, 4096));
    }
}

#ifdef QUILBRIX_TEST_ADDRESS_SANITIZER
// A write one byte past a large block, which the mapping would take
// silently, is reported.
TEST(PixelMemoryDeathTest, AWritePastALargeBlockIsReported)
{
    const std::size_t bytes = LargePixelBlock + 12;
    auto* block = static_cast<volatile unsigned char*>(mapLargePixelBlock(bytes));
    EXPECT_DEATH(block[bytes] = 1, "use-after-poison");
    unmapLargePixelBlock(const_cast<unsigned char*>(block), bytes);
}
#endif

#endif

} // namespace
} // namespace quilbrix
