#include "prepare/four_greys.h"

#include "base/vector_level.h"
#include "prepare/column_progress.h"

#include <algorithm>

#ifdef QUILBRIX_AVX2_PATH
#include <immintrin.h>
#endif

namespace quilbrix {

std::array<Colour, 766> greyTable(const Thresholds& thresholds)
{
    std::array<Colour, 766> table {};
    for (int b = 0; b < static_cast<int>(table.size()); ++b) {
        Colour grey = Black;
        if (b < thresholds.T1)
            grey = Black;
        if (thresholds.T1 <= b && b < thresholds.T2)
            grey = DarkGrey;
        if (thresholds.T2 <= b && b < thresholds.T3)
            grey = LightGrey;
        if (b >= thresholds.T3)
            grey = White;
        table[static_cast<std::size_t>(b)] = grey;
    }
    return table;
}

namespace {

#ifdef QUILBRIX_AVX2_PATH
// One row in four greys, eight pixels at a time: the brightness of each
// pixel is two multiply-adds of its bytes (blue + green and red + 0, then
// the two sums), the grey three comparisons with the edges. Where
// `keepTransparent`, pixels of the transparent key stay as they are.
QUILBRIX_TARGET_AVX2 void greyRowAvx2(Colour* row, int width, const GreyEdges& edges, bool keepTransparent)
{
    const __m256i componentWeights = _mm256_set1_epi32(0x00010101);
    const __m256i pairWeights = _mm256_set1_epi16(1);
    // b >= edge is b > edge - 1; an edge of 0 gives -1, which every
    // brightness passes, and 766 gives 765, which none passes.
    const __m256i dark = _mm256_set1_epi32(edges.dark - 1);
    const __m256i light = _mm256_set1_epi32(edges.light - 1);
    const __m256i white = _mm256_set1_epi32(edges.white - 1);
    const __m256i darkGrey = _mm256_set1_epi32(static_cast<int>(DarkGrey));
    const __m256i lightGrey = _mm256_set1_epi32(static_cast<int>(LightGrey));
    const __m256i whiteColour = _mm256_set1_epi32(static_cast<int>(White));
    const __m256i key = _mm256_set1_epi32(static_cast<int>(TransparentKey));
    int x = 0;
    for (; x + 8 <= width; x += 8) {
        auto* at = reinterpret_cast<__m256i*>(row + x);
        const __m256i p = _mm256_loadu_si256(at);
        const __m256i b = _mm256_madd_epi16(_mm256_maddubs_epi16(p, componentWeights), pairWeights);
        __m256i grey = _mm256_and_si256(_mm256_cmpgt_epi32(b, dark), darkGrey);
        grey = _mm256_or_si256(grey, _mm256_and_si256(_mm256_cmpgt_epi32(b, light), lightGrey));
        grey = _mm256_or_si256(grey, _mm256_and_si256(_mm256_cmpgt_epi32(b, white), whiteColour));
        if (keepTransparent)
            grey = _mm256_blendv_epi8(grey, p, _mm256_cmpeq_epi32(p, key));
        _mm256_storeu_si256(at, grey);
    }
    for (; x < width; ++x) {
        const Colour p = row[x];
        row[x] = keepTransparent && p == TransparentKey ? p : edges(p);
    }
}
#endif

template <bool KeepTransparent> void greyRowPortable(Colour* row, int width, const GreyEdges& grey)
{
    // A copy the loop can keep in registers: the pixels written could
    // otherwise be the edges, for all the compiler knows.
    const GreyEdges edges = grey;
    for (int x = 0; x < width; ++x) {
        const Colour p = row[x];
        const Colour g = edges(p);
        row[x] = KeepTransparent && p == TransparentKey ? p : g;
    }
}

} // namespace

void greyRow(Colour* row, int width, const GreyEdges& edges, bool keepTransparent)
{
#ifdef QUILBRIX_AVX2_PATH
    if (vectorLevel() == VectorLevel::Avx2) {
        greyRowAvx2(row, width, edges, keepTransparent);
        return;
    }
#endif
    if (keepTransparent)
        greyRowPortable<true>(row, width, edges);
    else
        greyRowPortable<false>(row, width, edges);
}

void convertToFourGreys(Surface& sprite, Surface& background, const Thresholds& thresholds, Gauge& gauge)
{
    assert(&sprite != &background);
    const GreyEdges grey(greyTable(thresholds));

    const int width = sprite.width();
    // Outside a smaller background the read gives InvalidColour and the
    // write is dropped, so only the part inside it takes part.
    const int backgroundWidth = std::min(width, background.width());
    const int backgroundHeight = std::min(sprite.height(), background.height());

    walkRowsShowingColumns(width, sprite.height(), gauge, [&](int first, int last) {
        for (int y = first; y < last; ++y) {
            greyRow(sprite.row(y), width, grey, true);
            if (y < backgroundHeight)
                greyRow(background.row(y), backgroundWidth, grey, false);
        }
    });
    gauge.setProgress(0);
}

} // namespace quilbrix
