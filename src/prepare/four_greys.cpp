#include "prepare/four_greys.h"

#include "prepare/column_progress.h"
#include "prepare/kernels.h"

#include <algorithm>

namespace quilbrix {

std::array<Colour, 766> greyTable(const Thresholds& thresholds)
{
    std::array<Colour, 766> table {};
    for (int b = 0; b < static_cast<int>(table.size()); ++b) {
        Colour grey = Black;
        if (b < thresholds.T1)
            grey = Black;
        if (thresholds.T1 <= b && b < thresholds.T2)
            grey = DarkGrey;
        if (thresholds.T2 <= b && b < thresholds.T3)
            grey = LightGrey;
        if (b >= thresholds.T3)
            grey = White;
        table[static_cast<std::size_t>(b)] = grey;
    }
    return table;
}

void greyRow(Colour* row, int width, const GreyEdges& edges, bool keepTransparent)
{
    prepareKernels().greyRow(row, width, edges, keepTransparent);
}

void convertToFourGreys(Surface& sprite, Surface& background, const Thresholds& thresholds, Gauge& gauge)
{
    assert(&sprite != &background);
    const GreyEdges grey(greyTable(thresholds));

    const int width = sprite.width();
    // Outside a smaller background the read gives InvalidColour and the
    // write is dropped, so only the part inside it takes part.
    const int backgroundWidth = std::min(width, background.width());
    const int backgroundHeight = std::min(sprite.height(), background.height());

    walkRowsShowingColumns(width, sprite.height(), gauge, [&](int first, int last) {
        for (int y = first; y < last; ++y) {
            greyRow(sprite.row(y), width, grey, true);
            if (y < backgroundHeight)
                greyRow(background.row(y), backgroundWidth, grey, false);
        }
    });
    gauge.setProgress(0);
}

} // namespace quilbrix
