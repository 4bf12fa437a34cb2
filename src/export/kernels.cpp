// The file writers' loops for the portable instruction set, and the choice
// of the table.
#include "export/kernels.h"

#include "export/tile_rows.h"

namespace quilbrix {

#ifdef QUILBRIX_AVX2_PATH
extern const ExportKernels avx2ExportKernels; // kernels_avx2.cpp
#endif

namespace {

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

constexpr ExportKernels portableKernels { writeRowRecords<8>, writeRowRecords<16>, writeRowRecords<32> };

} // namespace

const ExportKernels& exportKernels(VectorLevel level)
{
#ifdef QUILBRIX_AVX2_PATH
    if (level == VectorLevel::Avx2)
        return avx2ExportKernels;
#endif
    (void)level;
    return portableKernels;
}

} // namespace quilbrix
