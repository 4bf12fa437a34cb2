// The preparation loops compiled for AVX2: the only unit of this room built
// with -mavx2, run only where vectorLevel() says the processor has it.
#include "base/vector_level.h"

#ifdef QUILBRIX_AVX2_PATH

#define QUILBRIX_KERNEL QUILBRIX_AVX2_KERNEL
#include "prepare/four_greys.h"
#include "prepare/kernel_loops.h"

#include <immintrin.h>

namespace quilbrix {

namespace {

// One row in four greys, eight pixels at a time: the brightness of each
// pixel is two multiply-adds of its bytes (blue + green and red + 0, then
// the two sums), the grey three comparisons with the edges. Where
// `keepTransparent`, pixels of the transparent key stay as they are.
QUILBRIX_AVX2_KERNEL void greyRowKernel(Colour* row, int width, const GreyEdges& edges, bool keepTransparent)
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

} // namespace

extern const PrepareKernels avx2PrepareKernels;
constexpr PrepareKernels avx2PrepareKernels {
    .markDifferences = markDifferences,
    .markBeyond = markBeyond,
    .greyRow = greyRowKernel,
    .maskRows = maskRows,
    .paintTrueColours = paintTrueColours,
    .paintBlackMask = paintOnCalculator<true>,
    .paintWhiteMask = paintOnCalculator<false>,
};

} // namespace quilbrix

#endif
