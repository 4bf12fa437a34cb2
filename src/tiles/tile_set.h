#pragma once

#include "base/vector_level.h"
#include "state/map_entry.h"
#include "state/surface.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <vector>

#ifdef QUILBRIX_AVX2_PATH
#include <immintrin.h>
#endif

namespace quilbrix {

// How a cell matches a stored tile, in the order the build prefers them
// when a tile equals one of its own mirror images.
enum class MatchKind : std::uint8_t { AsIs, LeftRight, TopBottom, Both };

constexpr std::int32_t flagsOf(MatchKind kind)
{
    switch (kind) {
    case MatchKind::LeftRight: return FlipHorizontal;
    case MatchKind::TopBottom: return FlipVertical;
    case MatchKind::Both: return FlipHorizontal | FlipVertical;
    default: return 0;
    }
}

struct TileMatch {
    int index = 0;
    MatchKind kind = MatchKind::AsIs;
    bool created = false; // the cell became a new tile
};

namespace detail {

// One random 32-bit key per pixel position of a tile.
inline constexpr std::array<std::uint32_t, 32 * 32> TileHashKeys = [] {
    std::array<std::uint32_t, 32 * 32> keys {};
    std::uint64_t state = 0x9E3779B97F4A7C15u;
    for (auto& k : keys) {
        state += 0x9E3779B97F4A7C15u;
        std::uint64_t z = state;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
        k = static_cast<std::uint32_t>(z ^ (z >> 31));
    }
    return keys;
}();

} // namespace detail

// Adds to `lanes` the products that row `py` of a tile contributes to its
// hash, `row` pointing at that row's Size pixels. The hash is of the NH
// family: each pair of neighbouring keyed pixels is multiplied into a 64-bit
// sum. The keyed pixels are made first, side by side; then each pair is read
// as one 64-bit word and its two halves multiplied, which vector units do
// four or eight words at a time. Kept in Size / 2 lanes, the products of
// several rows are summed lane by lane and the lanes added up once, at the
// end of the tile.
template <int Size> void addRowToLanes(std::uint64_t* lanes, const Colour* row, int py)
{
    const std::uint32_t* keys = detail::TileHashKeys.data() + static_cast<std::size_t>(py) * Size;
    std::uint32_t keyed[Size];
    for (int i = 0; i < Size; ++i)
        keyed[i] = row[i] + keys[i];
    std::uint64_t pairs[Size / 2];
    std::memcpy(pairs, keyed, sizeof pairs);
    for (int i = 0; i < Size / 2; ++i)
        lanes[i] += (pairs[i] & 0xFFFFFFFFu) * (pairs[i] >> 32);
}

// Whether cell c of a cell row whose pixel rows start at lines[0..Size)
// equals `image`. Matches are the common outcome, so every pixel is
// compared without early exits, a row at a time in lanes the compiler turns
// into vector instructions.
template <int Size> bool cellEquals(const Colour* const* lines, int c, const Colour* image)
{
    Colour any = 0;
    for (int py = 0; py < Size; ++py) {
        const Colour* line = lines[py] + c * Size;
        const Colour* want = image + py * Size;
        for (int px = 0; px < Size; ++px)
            any |= line[px] ^ want[px];
    }
    return any == 0;
}

#ifdef QUILBRIX_AVX2_PATH
// cellEquals on AVX2, eight pixels a step: inside the build's large hashing
// function the compiler keeps the portable loop scalar.
template <int Size>
QUILBRIX_TARGET_AVX2 bool cellEqualsAvx2(const Colour* const* lines, int c, const Colour* image)
{
    __m256i differ = _mm256_setzero_si256();
    for (int py = 0; py < Size; ++py) {
        const Colour* line = lines[py] + c * Size;
        const Colour* want = image + py * Size;
        for (int px = 0; px < Size; px += 8)
            differ = _mm256_or_si256(differ,
                _mm256_xor_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(line + px)),
                    _mm256_loadu_si256(reinterpret_cast<const __m256i*>(want + px))));
    }
    return _mm256_testz_si256(differ, differ) != 0;
}
#endif

// The sum of a tile's lanes.
template <int Size> std::uint64_t sumLanes(const std::uint64_t* lanes)
{
    std::uint64_t sum = 0;
    for (int i = 0; i < Size / 2; ++i)
        sum += lanes[i];
    return sum;
}

// Adds to `sum` the part of a tile's hash that row `py` contributes.
template <int Size> void addRowToHash(std::uint64_t& sum, const Colour* row, int py)
{
    std::uint64_t lanes[Size / 2] = {};
    addRowToLanes<Size>(lanes, row, py);
    sum += sumLanes<Size>(lanes);
}

// Mixes a sum of row parts into the tile's hash.
constexpr std::uint64_t finishHash(std::uint64_t h)
{
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDu;
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53u;
    h ^= h >> 33;
    return h;
}

// Hash of a Size × Size image held row by row.
template <int Size> std::uint64_t tileHash(const Colour* image)
{
    std::uint64_t sum = 0;
    for (int py = 0; py < Size; ++py)
        addRowToHash<Size>(sum, image + py * Size, py);
    return finishHash(sum);
}

#ifdef QUILBRIX_AVX2_PATH
// The finished hash of cell c of a cell row whose pixel rows start at
// lines[0..Size), on AVX2: tileHash of the cell, its products summed in
// registers rather than in lanes kept in memory row after row.
template <int Size> QUILBRIX_TARGET_AVX2 std::uint64_t cellHashAvx2(const Colour* const* lines, int c)
{
    static_assert(Size % 8 == 0);
    // Two sums, so that the additions of neighbouring steps do not wait on
    // each other.
    __m256i sums[2] = { _mm256_setzero_si256(), _mm256_setzero_si256() };
    const std::uint32_t* keys = detail::TileHashKeys.data();
    for (int py = 0; py < Size; ++py) {
        const Colour* row = lines[py] + c * Size;
        for (int i = 0; i < Size; i += 8, keys += 8) {
            const __m256i keyed
                = _mm256_add_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + i)),
                    _mm256_loadu_si256(reinterpret_cast<const __m256i*>(keys)));
            __m256i& sum = sums[(i / 8) & 1];
            sum = _mm256_add_epi64(sum, _mm256_mul_epu32(keyed, _mm256_srli_epi64(keyed, 32)));
        }
    }
    const __m256i sum = _mm256_add_epi64(sums[0], sums[1]);
    __m128i half = _mm_add_epi64(_mm256_castsi256_si128(sum), _mm256_extracti128_si256(sum, 1));
    half = _mm_add_epi64(half, _mm_unpackhi_epi64(half, half));
    return finishHash(static_cast<std::uint64_t>(_mm_cvtsi128_si64(half)));
}
#endif

// Hashes of the mirror images of a Size × Size image held row by row:
// left-right, top-bottom and both ways, each the tileHash of that image.
// Mirroring moves rows and reverses them, so each row of the image is read
// once and added to each hash with the key row it lands on.
template <int Size> std::array<std::uint64_t, 3> mirrorHashes(const Colour* image)
{
    std::uint64_t leftRight = 0, topBottom = 0, both = 0;
    Colour reversed[Size];
    for (int py = 0; py < Size; ++py) {
        const Colour* row = image + py * Size;
        std::reverse_copy(row, row + Size, reversed);
        addRowToHash<Size>(leftRight, reversed, py);
        addRowToHash<Size>(topBottom, row, Size - 1 - py);
        addRowToHash<Size>(both, reversed, Size - 1 - py);
    }
    return { finishHash(leftRight), finishHash(topBottom), finishHash(both) };
}

// The distinct tiles of one plane's pass, for tiles of Size × Size pixels.
// Tiles are stored side by side in the plane's strip, tile i at x = i·Size,
// and found again through the hash of each of their orientations in play,
// confirmed by an exact comparison.
//
// This finds the same tile, with the same flags, as comparing the cell with
// every stored tile in index order: no two stored tiles are equal or mirror
// images of each other, so a cell matches at most one of them, and a tile's
// orientations are tried in the order as is, left-right, top-bottom, both,
// so the preferred flags win for symmetric tiles.
template <int Size> class TileSet {
public:
    static constexpr int Pixels = Size * Size;

    // `cells` bounds the number of tiles the pass can make: a pass of few
    // cells starts with a table no larger than they need.
    TileSet(Surface& strip, bool mirrorMatching, std::size_t cells)
        : strip_(strip)
        , mirrorMatching_(mirrorMatching)
    {
        storable_ = Size <= strip.height() ? strip.width() / Size : 0;
        const std::size_t kept = std::min<std::size_t>(static_cast<std::size_t>(storable_), cells);
        // Up to four hashes per tile; the table stays at most half full, so
        // probes are short. It starts small and doubles as tiles come: a
        // pass of few tiles touches little memory.
        resize(std::bit_ceil(std::max<std::size_t>(std::min<std::size_t>(2 * kept, 256), 16)));
    }

    // The stored tile that a cell matches, or a new tile made from it at the
    // next index. `hash` is tileHash of the cell; `pixels()` gives its Size²
    // pixels row by row and is called only when they are needed: to confirm
    // a hash hit, or to store a new tile that falls inside the strip.
    template <class PixelSource> TileMatch addTile(std::uint64_t hash, PixelSource&& pixels)
    {
        const Colour* cell = nullptr;
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t i = slotOf(hash); slots_[i].index >= 0; i = (i + 1) & mask) {
            const Slot& slot = slots_[i];
            if (slot.hash != hash)
                continue;
            if (cell == nullptr)
                cell = pixels();
            if (matches(cell, slot.index, false, false))
                return TileMatch { slot.index, MatchKind::AsIs, false };
            if (!mirrorMatching_)
                continue;
            if (matches(cell, slot.index, true, false))
                return TileMatch { slot.index, MatchKind::LeftRight, false };
            if (matches(cell, slot.index, false, true))
                return TileMatch { slot.index, MatchKind::TopBottom, false };
            if (matches(cell, slot.index, true, true))
                return TileMatch { slot.index, MatchKind::Both, false };
        }
        const int index = count_++;
        if (static_cast<long long>(index) * Size < strip_.width())
            store(cell != nullptr ? cell : pixels(), index, hash);
        return TileMatch { index, MatchKind::AsIs, true };
    }

    // Whether tile `index` lies wholly inside the strip, so that later cells
    // can match it. A tile cut off at the strip's edge never matches again:
    // the strip reads InvalidColour beyond its edge and no plane pixel holds
    // that value.
    bool canMatchAgain(int index) const { return index < storable_; }

    int count() const { return count_; }

private:
    // One orientation of a tile that can match again, by its hash.
    struct Slot {
        std::uint64_t hash = 0;
        std::int32_t index = -1; // -1: empty
    };

    std::size_t slotOf(std::uint64_t hash) const { return static_cast<std::size_t>(hash >> shift_); }

    // Whether `cell` equals stored tile `index` mirrored left-right when
    // flipX and top-bottom when flipY. Tiles that can match lie wholly in the
    // strip, where they are compared: the strip holds them anyway.
    bool matches(const Colour* cell, int index, bool flipX, bool flipY) const
    {
        const std::size_t left = static_cast<std::size_t>(index) * Size;
        for (int y = 0; y < Size; ++y) {
            const Colour* want = strip_.row(flipY ? Size - 1 - y : y) + left;
            const Colour* line = cell + y * Size;
            if (flipX ? !std::equal(line, line + Size, std::reverse_iterator(want + Size))
                      : std::memcmp(line, want, sizeof(Colour) * Size) != 0)
                return false;
        }
        return true;
    }

    void place(const Slot& slot)
    {
        const std::size_t mask = slots_.size() - 1;
        std::size_t i = slotOf(slot.hash);
        while (slots_[i].index >= 0)
            i = (i + 1) & mask;
        slots_[i] = slot;
    }

    void resize(std::size_t capacity)
    {
        std::vector<Slot> old(capacity);
        old.swap(slots_);
        shift_ = 64 - std::countr_zero(capacity);
        for (const Slot& slot : old)
            if (slot.index >= 0)
                place(slot);
    }

    void store(const Colour* cell, int index, std::uint64_t hash)
    {
        // Columns beyond the strip's right edge are dropped.
        const long long left = static_cast<long long>(index) * Size;
        const long long columns = std::min<long long>(Size, strip_.width() - left);
        const int rows = std::min(Size, strip_.height());
        for (int py = 0; py < rows; ++py)
            std::copy(cell + py * Size, cell + py * Size + columns, strip_.row(py) + left);

        if (!canMatchAgain(index))
            return;
        registerHash(hash, index);
        if (!mirrorMatching_)
            return;
        // A mirror image with the hash of an earlier orientation (a
        // symmetric tile) needs no slot of its own: a look-up tries every
        // orientation of the tile it finds.
        const auto [leftRight, topBottom, both] = mirrorHashes<Size>(cell);
        if (leftRight != hash)
            registerHash(leftRight, index);
        if (topBottom != hash && topBottom != leftRight)
            registerHash(topBottom, index);
        if (both != hash && both != leftRight && both != topBottom)
            registerHash(both, index);
    }

    void registerHash(std::uint64_t hash, int index)
    {
        if (2 * (registered_ + 1) > slots_.size())
            resize(2 * slots_.size());
        place(Slot { hash, index });
        ++registered_;
    }

    Surface& strip_;
    bool mirrorMatching_;
    int count_ = 0;
    int storable_;
    int shift_ = 0;
    std::size_t registered_ = 0;
    std::vector<Slot> slots_;
};

} // namespace quilbrix
