#pragma once

namespace quilbrix {

// The widest vector instructions the pixel loops use on this processor. One
// program runs on any processor: each loop that gains from wider vectors is
// compiled once for the portable instruction set and once for AVX2, and
// chooses at run time. Where the compiler cannot target AVX2 for a single
// function (MSVC, processors other than x86-64), only the portable path
// exists.
enum class VectorLevel { Portable, Avx2 };

#if (defined(__GNUC__) || defined(__clang__)) && defined(__x86_64__)
#define QUILBRIX_AVX2_PATH 1
// Compiles one function for AVX2; it must run only when vectorLevel() says
// so. The loops inside are those of the portable path, inlined and widened
// by the compiler.
#define QUILBRIX_TARGET_AVX2 __attribute__((target("avx2")))
#endif

// The level the loops run at: the best the processor offers, or the one a
// test chose.
VectorLevel vectorLevel();

// Whether this build and this processor can run `level`.
bool vectorLevelAvailable(VectorLevel level);

// Makes the loops run at `level` (which must be available) until
// resetVectorLevel(): tests run every path against the portable one.
void chooseVectorLevel(VectorLevel level);
void resetVectorLevel();

} // namespace quilbrix

namespace quilbrix {

#ifdef QUILBRIX_AVX2_PATH
// `body` compiled again for AVX2, every call inside it inlined so that its
// loops are widened too.
template <class Body> QUILBRIX_TARGET_AVX2 __attribute__((flatten)) void runWithAvx2(Body& body)
{
    body();
}
#endif

// Runs `body`, a loop over pixels, compiled for the vector level in force.
// The choice costs one load per call: call it around a row or a band of
// rows, never per pixel.
template <class Body> inline void runVectorised(Body&& body)
{
#ifdef QUILBRIX_AVX2_PATH
    if (vectorLevel() == VectorLevel::Avx2) {
        runWithAvx2(body);
        return;
    }
#endif
    body();
}

} // namespace quilbrix
