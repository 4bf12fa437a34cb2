#pragma once

#include <algorithm>
#include <cstdint>

namespace quilbrix {

// A map entry: the number of a plane's tile in bits 0-9, plus FlipHorizontal
// when the cell is that tile mirrored left-right and FlipVertical when it is
// mirrored top-bottom. The build makes them, the matrices colour them, the
// save writes them as 16-bit fields and the decoding reads them back.

inline constexpr std::int32_t FlipHorizontal = 0x800;
inline constexpr std::int32_t FlipVertical = 0x400;
inline constexpr std::int32_t MirrorFlags = FlipHorizontal | FlipVertical;

// The index field holds 1024 values.
inline constexpr int IndexLimit = 1024;
inline constexpr std::int32_t IndexMask = IndexLimit - 1;

// The largest entry a file can hold: the highest index with both flags.
inline constexpr std::int32_t LargestEntry = MirrorFlags | IndexMask;

// Size of a tile strip's surface: 16368 × 32 pixels, tiles side by side. A
// plane keeps no more tiles than its strip holds whole.
inline constexpr int StripWidth = 16368;
inline constexpr int StripHeight = 32;

// The most tiles a plane can keep with a correct strip and map: what the
// strip holds whole (2046, 1023, 511) and what the index field holds
// (1024), whichever is less.
constexpr int tileLimit(int tileSize)
{
    return std::min(StripWidth / tileSize, IndexLimit);
}

// The entry of a cell showing tile `index` with mirror `flags`. It is the
// arithmetic sum: an index of 1024 or more (a plane past its limit, which
// the save refuses) runs into the flag bits rather than being cut, as the
// build has always stored it.
constexpr std::int32_t encodeEntry(int index, std::int32_t flags)
{
    return index + flags;
}

constexpr int entryIndex(std::int32_t entry)
{
    return entry & IndexMask;
}

constexpr std::int32_t entryFlags(std::int32_t entry)
{
    return entry & MirrorFlags;
}

constexpr bool flipsHorizontally(std::int32_t entry)
{
    return (entry & FlipHorizontal) != 0;
}

constexpr bool flipsVertically(std::int32_t entry)
{
    return (entry & FlipVertical) != 0;
}

// Whether `entry` reads as an index and flags only (no other bit set, not
// negative), naming one of the first `tileCount` tiles.
constexpr bool isValidEntry(std::int32_t entry, int tileCount)
{
    return entry >= 0 && entry <= LargestEntry && entryIndex(entry) < tileCount;
}

} // namespace quilbrix
