// The file writers' loops on AVX2: the only unit of this room built with
// -mavx2, run only where vectorLevel() says the processor has it.
#include "base/vector_level.h"

#ifdef QUILBRIX_AVX2_PATH

#include "export/kernels.h"
#include "export/tile_rows.h"

#include <immintrin.h>

namespace quilbrix {

namespace {

// The records of one strip row for `tiles` whole tiles, eight pixels at a
// time: the pixels put in reverse order, so that the sign bits gathered from
// three comparisons land with the first pixel in the highest bit.
template <int Size>
QUILBRIX_AVX2_KERNEL void writeRowRecords(const Colour* line, int tiles, std::uint8_t* record)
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

} // namespace

extern const ExportKernels avx2ExportKernels;
constexpr ExportKernels avx2ExportKernels { writeRowRecords<8>, writeRowRecords<16>, writeRowRecords<32> };

} // namespace quilbrix

#endif
