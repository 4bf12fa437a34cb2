#include "prepare/cut_out.h"

#include "prepare/column_progress.h"
#include "prepare/kernels.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace quilbrix {

void cutOutSprites(Surface& sprite, const Surface& full, Gauge& gauge)
{
    assert(&sprite != &full);
    const int width = sprite.width();
    const int height = sprite.height();
    const int fullWidth = std::min(width, full.width());
    const int fullHeight = std::min(height, full.height());

    // Which columns hold a marked pixel is known only once every row is
    // done, so the gauge is given their percentages after the pass.
    std::vector<std::uint32_t> marked(static_cast<std::size_t>(height > 0 ? width : 0), 0);
    std::uint32_t* columns = marked.data();
    const PrepareKernels& kernels = prepareKernels();
    for (int y = 0; y < height; ++y) {
        Colour* row = sprite.row(y);
        if (y < fullHeight) {
            kernels.markDifferences(row, full.row(y), columns, 0, fullWidth);
            kernels.markBeyond(row, columns, fullWidth, width);
        } else {
            kernels.markBeyond(row, columns, 0, width);
        }
    }
    showMarkedColumns(marked, gauge);
    gauge.setProgress(0);
}

void cutOutRow(Colour* row, const Colour* full, int width)
{
    prepareKernels().markDifferences(row, full, nullptr, 0, width);
}

} // namespace quilbrix
