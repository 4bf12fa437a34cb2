// The build's cell loops on AVX2: the only unit of this room built with
// -mavx2, run only where vectorLevel() says the processor has it.
#include "base/vector_level.h"

#ifdef QUILBRIX_AVX2_PATH

// Neither the keys nor the build: what this unit includes must not give it
// code or data of its own to set up at start, which would run in AVX2 on any
// processor.
#include "tiles/hash_mix.h"
#include "tiles/kernels.h"

#include <immintrin.h>

namespace quilbrix {

namespace {

// The finished hash of cell c: tileHash of the cell, its products summed
// in registers rather than in lanes kept in memory row after row.
template <int Size> std::uint64_t cellHash(const Colour* const* lines, int c, const std::uint32_t* keys)
{
    static_assert(Size % 8 == 0);
    // Two sums, so that the additions of neighbouring steps do not wait on
    // each other.
    __m256i sums[2] = { _mm256_setzero_si256(), _mm256_setzero_si256() };
    for (int py = 0; py < Size; ++py) {
        const Colour* row = lines[py] + c * Size;
        for (int i = 0; i < Size; i += 8, keys += 8) {
            const __m256i keyed = _mm256_add_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + i)),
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

template <int Size>
QUILBRIX_AVX2_KERNEL void hashCells(
    const Colour* const* lines, int c0, int c1, const std::uint32_t* keys, std::uint64_t* hashes)
{
    for (int c = c0; c < c1; ++c)
        hashes[c - c0] = cellHash<Size>(lines, c, keys);
}

// Every pixel compared, eight a step, without early exits: matches are the
// common outcome.
template <int Size> QUILBRIX_AVX2_KERNEL bool cellEqualsKernel(const Colour* const* lines, int c, const Colour* image)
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

} // namespace

extern const CellKernels<8> avx2CellKernels8;
extern const CellKernels<16> avx2CellKernels16;
extern const CellKernels<32> avx2CellKernels32;
constexpr CellKernels<8> avx2CellKernels8 { hashCells<8>, cellEqualsKernel<8> };
constexpr CellKernels<16> avx2CellKernels16 { hashCells<16>, cellEqualsKernel<16> };
constexpr CellKernels<32> avx2CellKernels32 { hashCells<32>, cellEqualsKernel<32> };

} // namespace quilbrix

#endif
