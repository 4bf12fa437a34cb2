#include "prepare/virtual_mask.h"

#include "base/vector_level.h"
#include "prepare/column_progress.h"
#include "prepare/select_mask.h"

namespace quilbrix {

void applyVirtualMask(Surface& sprite, MaskChoice mask, Gauge& gauge)
{
    const Colour maskGrey = maskColour(mask);
    const Colour neighbour = neighbourGrey(mask);
    const int width = sprite.width();
    // A pixel can equal at most one of maskGrey and TransparentKey, so each
    // change is a flip of bits, applied where its test holds. This form
    // leaves the loop bound by memory; two nested selections took twice as
    // long.
    const Colour toNeighbour = maskGrey ^ neighbour;
    const Colour toMask = TransparentKey ^ maskGrey;

    walkRowsShowingColumns(width, sprite.height(), gauge, [&](int first, int last) {
        runVectorised([&] {
            // Copies the loop can keep in registers.
            const Colour grey = maskGrey, flipNeighbour = toNeighbour, flipMask = toMask;
            const int rowWidth = width;
            for (int y = first; y < last; ++y) {
                Colour* row = sprite.row(y);
                for (int x = 0; x < rowWidth; ++x) {
                    const Colour p = row[x];
                    row[x] = p ^ (selectMask(p == grey) & flipNeighbour)
                        ^ (selectMask(p == TransparentKey) & flipMask);
                }
            }
        });
    });
    gauge.setProgress(0);
}

} // namespace quilbrix
