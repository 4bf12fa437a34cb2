#include "export/tile_file.h"

#include "base/vector_level.h"

#include <algorithm>
#include <cassert>

#ifdef QUILBRIX_AVX2_PATH
#include <immintrin.h>
#endif

namespace quilbrix {

namespace {

// Stores the `bytes` low bytes of `word` at `out`, high byte first.
void putBigEndian(std::uint8_t* out, std::uint32_t word, int bytes)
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

// The records of one strip row for `tiles` whole tiles, written from
// `record` on.
template <int Size> void writeRowRecords(const Colour* line, int tiles, std::uint8_t* record)
{
    for (int k = 0; k < tiles; ++k) {
        std::uint32_t dark, light;
        rowWords<Size>(line + static_cast<std::size_t>(k) * Size, dark, light);
        RowRecord<Size>::put(record, k, dark, light);
    }
}

#ifdef QUILBRIX_AVX2_PATH
// The same eight pixels at a time: the pixels put in reverse order, so that
// the sign bits gathered from three comparisons land with the first pixel
// in the highest bit.
template <int Size>
QUILBRIX_TARGET_AVX2 void writeRowRecordsAvx2(const Colour* line, int tiles, std::uint8_t* record)
{
    const __m256i reverse = _mm256_setr_epi32(7, 6, 5, 4, 3, 2, 1, 0);
    const __m256i black = _mm256_set1_epi32(static_cast<int>(Black));
    const __m256i darkGrey = _mm256_set1_epi32(static_cast<int>(DarkGrey));
    const __m256i lightGrey = _mm256_set1_epi32(static_cast<int>(LightGrey));
    for (int k = 0; k < tiles; ++k) {
        const Colour* row = line + static_cast<std::size_t>(k) * Size;
        std::uint32_t dark = 0;
        std::uint32_t light = 0;
        for (int v = 0; v < Size; v += 8) {
            const __m256i p = _mm256_permutevar8x32_epi32(
                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + v)), reverse);
            const __m256i isBlack = _mm256_cmpeq_epi32(p, black);
            const auto darkBits = static_cast<std::uint32_t>(
                _mm256_movemask_ps(_mm256_castsi256_ps(_mm256_or_si256(isBlack, _mm256_cmpeq_epi32(p, darkGrey)))));
            const auto lightBits = static_cast<std::uint32_t>(_mm256_movemask_ps(
                _mm256_castsi256_ps(_mm256_or_si256(isBlack, _mm256_cmpeq_epi32(p, lightGrey)))));
            dark = (dark << 8) | darkBits;
            light = (light << 8) | lightBits;
        }
        RowRecord<Size>::put(record, k, dark, light);
    }
}
#endif

// The strip is read row by row, as it lies in memory (its rows are 64 KB
// apart), and each tile's record of that row is written in its place.
template <int Size> void writeTiles(std::uint8_t* out, const Surface& strip, int count)
{
    // Tiles wholly inside the strip, and the rows the strip has.
    const int inside = static_cast<int>(std::min<long long>(count, strip.width() / Size));
    const int rows = std::min(Size, strip.height());
    for (int r = 0; r < Size; ++r) {
        std::uint8_t* record = out + static_cast<std::size_t>(r) * RowRecord<Size>::Bytes;
        int k = 0;
        if (r < rows) {
            const Colour* line = strip.row(r);
#ifdef QUILBRIX_AVX2_PATH
            if (vectorLevel() == VectorLevel::Avx2)
                writeRowRecordsAvx2<Size>(line, inside, record);
            else
#endif
                writeRowRecords<Size>(line, inside, record);
            k = inside;
        }
        // Tiles at or beyond the strip's edge, and rows below it: the pixels
        // outside read as InvalidColour, which gives (0, 0).
        Colour outside[Size];
        for (; k < count; ++k) {
            const long long left = static_cast<long long>(k) * Size;
            for (int c = 0; c < Size; ++c) {
                const long long x = left + c;
                outside[c] = x < strip.width() ? strip.pixel(static_cast<int>(x), r) : InvalidColour;
            }
            std::uint32_t dark, light;
            rowWords<Size>(outside, dark, light);
            RowRecord<Size>::put(record, k, dark, light);
        }
    }
}

} // namespace

void WriteTileFile(std::vector<std::uint8_t>& out, const Surface& strip, int count, int tileSize)
{
    assert(tileSize == 8 || tileSize == 16 || tileSize == 32);
    assert(count >= 0);
    const std::size_t start = out.size();
    out.resize(start + tileFileBytes(count, tileSize));
    std::uint8_t* bytes = out.data() + start;
    switch (tileSize) {
    case 8: writeTiles<8>(bytes, strip, count); break;
    case 16: writeTiles<16>(bytes, strip, count); break;
    default: writeTiles<32>(bytes, strip, count); break;
    }
}

TileRowWords tileRowWords(const Colour* row, int tileSize)
{
    TileRowWords words;
    switch (tileSize) {
    case 8: rowWords<8>(row, words.dark, words.light); break;
    case 16: rowWords<16>(row, words.dark, words.light); break;
    default: rowWords<32>(row, words.dark, words.light); break;
    }
    return words;
}

TileBank ReadTileFile(const std::vector<std::uint8_t>& file, int tileSize)
{
    assert(tileSize == 8 || tileSize == 16 || tileSize == 32);
    assert(file.size() % tileBytes(tileSize) == 0);
    const int count = static_cast<int>(file.size() / tileBytes(tileSize));
    TileBank bank = TileBank::withCapacity(tileSize, count);
    const std::size_t wordBytes = tileRowBytes(tileSize) / 2;
    const std::uint8_t* record = file.data();
    for (int t = 0; t < count; ++t)
        for (int py = 0; py < tileSize; ++py, record += 2 * wordBytes) {
            std::uint32_t dark = 0, light = 0;
            for (std::size_t b = 0; b < wordBytes; ++b) {
                dark = (dark << 8) | record[b];
                light = (light << 8) | record[wordBytes + b];
            }
            Colour* out = bank.pixelsToFill().row(py) + static_cast<std::size_t>(t) * tileSize;
            for (int c = 0; c < tileSize; ++c) {
                const int bit = tileSize - 1 - c;
                out[c] = greyFromBits((dark >> bit) & 1u, (light >> bit) & 1u);
            }
        }
    bank.setCount(count);
    return bank;
}

} // namespace quilbrix
