#pragma once

// The layout of a tile file's rows, shared by the writer and the kernels
// compiled for each vector level. Everything here has internal linkage, so
// that the copies compiled for different levels never stand in for each
// other at link time.

#include "state/colour.h"

#include <cstddef>
#include <cstdint>

namespace quilbrix {
namespace {

// Stores the `bytes` low bytes of `word` at `out`, high byte first.
inline void putBigEndian(std::uint8_t* out, std::uint32_t word, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out[i] = static_cast<std::uint8_t>((word >> (8 * (bytes - 1 - i))) & 0xFF);
}

// A tile's record of one row: its dark plane word, then its light one, 16
// bits each, or 32 for tiles of 32 pixels.
template <int Size> struct RowRecord {
    static constexpr int WordBytes = Size == 32 ? 4 : 2;
    static constexpr std::size_t Bytes = 2 * WordBytes;
    static constexpr std::size_t TileBytes = Size * Bytes; // a whole tile: a record per row

    // Stores the record of tile k, the tiles' records of this row lying
    // TileBytes apart from `record` on.
    static void put(std::uint8_t* record, int k, std::uint32_t dark, std::uint32_t light)
    {
        std::uint8_t* at = record + static_cast<std::size_t>(k) * TileBytes;
        putBigEndian(at, dark, WordBytes);
        putBigEndian(at + WordBytes, light, WordBytes);
    }
};

// The dark and light plane words of one row of a tile: pixel c gives bit
// Size − 1 − c of each.
template <int Size> void rowWords(const Colour* row, std::uint32_t& dark, std::uint32_t& light)
{
    std::uint32_t d = 0;
    std::uint32_t l = 0;
    for (int c = 0; c < Size; ++c) {
        const Colour p = row[c];
        d = (d << 1) | static_cast<std::uint32_t>(p == Black || p == DarkGrey);
        l = (l << 1) | static_cast<std::uint32_t>(p == Black || p == LightGrey);
    }
    dark = d;
    light = l;
}

} // namespace
} // namespace quilbrix
