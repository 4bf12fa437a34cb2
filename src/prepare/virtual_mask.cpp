#include "prepare/virtual_mask.h"

#include "base/vector_level.h"
#include "prepare/column_progress.h"
#include "prepare/select_mask.h"

namespace quilbrix {

namespace {

// The mask's rule on `count` rows of `width` pixels, one after the other
// from `rows`. A pixel can equal at most one of the mask colour and
// TransparentKey, so each change is a flip of bits, applied where its test
// holds. This form leaves the loop bound by memory; two nested selections
// took twice as long.
void maskRows(Colour* rows, int width, int count, MaskChoice mask)
{
    const Colour maskGrey = maskColour(mask);
    const Colour toNeighbour = maskGrey ^ neighbourGrey(mask);
    const Colour toMask = TransparentKey ^ maskGrey;
    runVectorised([&] {
        // Copies the loop can keep in registers.
        const Colour grey = maskGrey, flipNeighbour = toNeighbour, flipMask = toMask;
        const int rowWidth = width;
        for (int y = 0; y < count; ++y) {
            Colour* row = rows + static_cast<std::ptrdiff_t>(y) * rowWidth;
            for (int x = 0; x < rowWidth; ++x) {
                const Colour p = row[x];
                row[x] = p ^ (selectMask(p == grey) & flipNeighbour)
                    ^ (selectMask(p == TransparentKey) & flipMask);
            }
        }
    });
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
