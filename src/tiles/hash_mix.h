#pragma once

#include <cstdint>

namespace quilbrix {

// Mixes a sum of row parts into the tile's hash (tile_set.h): the last step
// of every path that hashes a tile, the AVX2 kernels' too, which see no more
// of the build than this.
constexpr std::uint64_t finishHash(std::uint64_t h)
{
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDu;
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53u;
    h ^= h >> 33;
    return h;
}

} // namespace quilbrix
