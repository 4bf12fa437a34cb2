#pragma once

#include <array>
#include <cstdint>

namespace quilbrix {

// One 32-bit key per pixel position of a tile up to 32 × 32, row by row.
using TileHashKeyArray = std::array<std::uint32_t, 32 * 32>;

// Keys drawn from the system's randomness. A picture cannot be made to
// crowd the build's hash tables without knowing the keys, and a key drawn
// afresh in every process is known to no picture.
TileHashKeyArray drawTileHashKeys();

namespace detail {

// The keys of the tile hash, drawn once when the program starts. Every path
// that hashes cells (portable, AVX2, mirror images) reads these, so they
// agree within a run; the build's results never depend on them.
inline const TileHashKeyArray TileHashKeys = drawTileHashKeys();

} // namespace detail

} // namespace quilbrix
