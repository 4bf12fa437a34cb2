#pragma once

#include "base/vector_level.h"
#include "state/colour.h"

#include <cstdint>

namespace quilbrix {

// The file writers' loops over pixels, compiled once for the portable
// instruction set (kernels.cpp) and once for AVX2 (kernels_avx2.cpp).
struct ExportKernels {
    using RowRecords = void (*)(const Colour* line, int tiles, std::uint8_t* record);
    // The tile file's records of one strip row for `tiles` whole tiles of
    // 8, 16 and 32 pixels, the first at `line`, written from `record` on a
    // tile's bytes apart (tile_rows.h).
    RowRecords rowRecords8, rowRecords16, rowRecords32;

    template <int Size> RowRecords rowRecords() const
    {
        if constexpr (Size == 8)
            return rowRecords8;
        else if constexpr (Size == 16)
            return rowRecords16;
        else
            return rowRecords32;
    }
};

// The kernels of `level`, which this build and processor must offer.
const ExportKernels& exportKernels(VectorLevel level);

// The kernels of the level in force.
inline const ExportKernels& exportKernels()
{
    return exportKernels(vectorLevel());
}

} // namespace quilbrix
