#include "prepare/virtual_mask.h"

#include "prepare/column_progress.h"
#include "prepare/kernels.h"

namespace quilbrix {

namespace {

void maskRows(Colour* rows, int width, int count, MaskChoice mask)
{
    const Colour maskGrey = maskColour(mask);
    prepareKernels().maskRows(
        rows, width, count, maskGrey, maskGrey ^ neighbourGrey(mask), TransparentKey ^ maskGrey);
}

} // namespace

void applyVirtualMask(Surface& sprite, MaskChoice mask, Gauge& gauge)
{
    const int width = sprite.width();
    walkRowsShowingColumns(width, sprite.height(), gauge, [&](int first, int last) {
        if (last > first)
            maskRows(sprite.row(first), width, last - first, mask);
    });
    gauge.setProgress(0);
}

void maskRow(Colour* row, int width, MaskChoice mask)
{
    maskRows(row, width, 1, mask);
}

} // namespace quilbrix
