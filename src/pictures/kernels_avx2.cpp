// The picture readers' loops on AVX2: the only unit of this room built with
// -mavx2, run only where vectorLevel() says the processor has it.
#include "base/vector_level.h"

#ifdef QUILBRIX_AVX2_PATH

#include "pictures/kernels.h"

#include <immintrin.h>

namespace quilbrix {

namespace {

// Eight pixels at a time: the 24 bytes of eight pixels are loaded as two
// 16-byte halves, 12 bytes apart, and each half's first 12 bytes are
// shuffled into four colours (red, green, blue, then a zero byte). The last
// half read reaches 4 bytes past its pixels, so the vector loop stops where
// that would leave the row; the rest goes pixel by pixel.
QUILBRIX_AVX2_KERNEL void decodeBgrRow(const std::uint8_t* src, Colour* out, int width)
{
    const __m256i order = _mm256_setr_epi8(2, 1, 0, -1, 5, 4, 3, -1, 8, 7, 6, -1, 11, 10, 9, -1, //
        2, 1, 0, -1, 5, 4, 3, -1, 8, 7, 6, -1, 11, 10, 9, -1);
    int x = 0;
    for (; x + 10 <= width; x += 8) {
        const std::uint8_t* p = src + 3 * x;
        const __m256i bytes = _mm256_inserti128_si256(
            _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))),
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 12)), 1);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), _mm256_shuffle_epi8(bytes, order));
    }
    decodeBgrRowPortable(src + 3 * x, out + x, width - x);
}

} // namespace

extern const PictureKernels avx2PictureKernels;
constexpr PictureKernels avx2PictureKernels { decodeBgrRow };

} // namespace quilbrix

#endif
