#pragma once

#include "tiles/tile_set.h"

#include "state/surface.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <optional>
#include <vector>

namespace quilbrix::testing {

// Two pixel pairs that add the same product to a cell's hash sum at a pair
// position whose keys are k0 and k1. The sum adds (a + k0) · (b + k1) per
// pair, each factor taken modulo 2^32, so a pair whose keyed values are
// u = q·s, v = (q + 1)·t and one whose keyed values are u' = (q + 1)·s,
// v' = q·t add the same q·(q + 1)·s·t. The pixels are u − k0, v − k1,
// u' − k0, v' − k1: with s the least such that q·s reaches k0 and t the
// least such that q·t reaches k1, they stay below q + 2^32 / q, which a
// q above 256 keeps within 24 bits.
struct CollidingPairs {
    Colour a, b; // the first pair
    Colour a2, b2; // the second
};

inline std::optional<CollidingPairs> collidingPairs(std::uint32_t k0, std::uint32_t k1)
{
    constexpr std::uint64_t Colours = std::uint64_t { 1 } << 24;
    constexpr std::uint64_t Wrap = std::uint64_t { 1 } << 32;
    // A key within 2^24 of the wrap: a pixel brings the keyed value to 0,
    // which zeroes the product whatever the other pixel of the pair.
    if (const std::uint64_t zero = (Wrap - k0) % Wrap; zero < Colours)
        return CollidingPairs { Colour(zero), 0, Colour(zero), 1 };
    if (const std::uint64_t zero = (Wrap - k1) % Wrap; zero < Colours)
        return CollidingPairs { 0, Colour(zero), 1, Colour(zero) };
    for (std::uint64_t q = 257; q < 65536; ++q) {
        const std::uint64_t s = (k0 + q - 1) / q;
        const std::uint64_t t = (k1 + q - 1) / q;
        const std::uint64_t u = q * s, u2 = (q + 1) * s, v = (q + 1) * t, v2 = q * t;
        if (u2 >= Wrap || v >= Wrap || u2 - k0 >= Colours || v - k1 >= Colours)
            continue;
        return CollidingPairs { Colour(u - k0), Colour(v - k1), Colour(u2 - k0), Colour(v2 - k1) };
    }
    return std::nullopt;
}

// A family of distinct Size × Size cells that all have the same hash under
// `keys` (a tile's keys row by row, as tileHash reads them): member m takes,
// at each pair position j (pixels 2j and 2j + 1 in row order), the first or
// the second of that position's colliding pairs as bit j of m says. Other
// pixels are White. A family of 2^(Size² / 2) members, more than any plane
// holds.
template <int Size> class CollidingFamily {
public:
    static constexpr int Positions = Size * Size / 2;

    explicit CollidingFamily(const std::uint32_t* keys)
    {
        for (int j = 0; j < Positions; ++j) {
            const std::optional<CollidingPairs> found = collidingPairs(keys[2 * j], keys[2 * j + 1]);
            assert(found.has_value()); // every key pair has one (see above)
            pairs_.push_back(*found);
        }
    }

    // Member m's pixels, row by row.
    std::vector<Colour> member(std::uint64_t m) const
    {
        std::vector<Colour> cell(static_cast<std::size_t>(Size * Size), White);
        for (int j = 0; j < Positions && j < 64; ++j) {
            const CollidingPairs& p = pairs_[static_cast<std::size_t>(j)];
            const bool second = (m >> j) & 1;
            cell[static_cast<std::size_t>(2 * j)] = second ? p.a2 : p.a;
            cell[static_cast<std::size_t>(2 * j + 1)] = second ? p.b2 : p.b;
        }
        return cell;
    }

private:
    std::vector<CollidingPairs> pairs_;
};

// A plane `width` pixels wide of `cells` whole Size-pixel cells of the
// family made against `keys`, member n at the n-th cell in row order; the
// last cell row may be partly White.
template <int Size> Surface collidingPlane(const std::uint32_t* keys, int width, int cells)
{
    const int cols = width / Size;
    const int rows = (cells + cols - 1) / cols;
    Surface plane(width, rows * Size, White);
    const CollidingFamily<Size> family(keys);
    for (int n = 0; n < cells; ++n) {
        const std::vector<Colour> cell = family.member(static_cast<std::uint64_t>(n));
        const int x0 = n % cols * Size, y0 = n / cols * Size;
        for (int y = 0; y < Size; ++y)
            std::copy_n(cell.begin() + y * Size, Size, plane.row(y0 + y) + x0);
    }
    return plane;
}

} // namespace quilbrix::testing
