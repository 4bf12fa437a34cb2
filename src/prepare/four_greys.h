#pragma once

#include "state/gauge.h"
#include "state/settings.h"
#include "state/surface.h"

#include <algorithm>
#include <array>
#include <cassert>

namespace quilbrix {

// The grey for every brightness 0..765 under `thresholds`. Four band tests
// are made one after the other, each on its own, and the last one that holds
// decides: b < T1 Black, T1 <= b < T2 DarkGrey, T2 <= b < T3 LightGrey,
// b >= T3 White. For thresholds out of rising order this differs from a
// first-match test; it equals "b >= T3 White, else b >= T2 LightGrey, else
// b >= T1 DarkGrey, else Black" whatever the order.
std::array<Colour, 766> greyTable(const Thresholds& thresholds);

// The table never steps down as the brightness rises (whatever the order of
// the thresholds, the grey is decided by the highest Tk that b reaches), so
// three edges describe it whole: the first brightness at which it reaches
// DarkGrey or lighter, LightGrey or lighter, and White (766 for never).
// A lookup per pixel cannot be done on several pixels at once; three
// comparisons can.
struct GreyEdges {
    int dark = 766, light = 766, white = 766;

    explicit GreyEdges(const std::array<Colour, 766>& table)
    {
        for (int b = 765; b >= 0; --b) {
            const Colour grey = table[static_cast<std::size_t>(b)];
            if (grey != Black)
                dark = b;
            if (grey == LightGrey || grey == White)
                light = b;
            if (grey == White)
                white = b;
        }
        assert(reproduces(table));
    }

    // The edges are nested (dark <= light <= white), so the masks of the
    // greys add up: 0x808080 | 0xC0C0C0 is LightGrey, | 0xFFFFFF is White.
    Colour operator()(Colour c) const
    {
        const int b = brightness(c);
        return (b >= dark ? DarkGrey : Black) | (b >= light ? LightGrey : Black)
            | (b >= white ? White : Black);
    }

    // Whether the edges give the table's grey for every brightness.
    bool reproduces(const std::array<Colour, 766>& table) const
    {
        for (int b = 0; b < 766; ++b) {
            const Colour c = rgb(std::min(b, 255), std::clamp(b - 255, 0, 255), std::max(b - 510, 0));
            if ((*this)(c) != table[static_cast<std::size_t>(b)])
                return false;
        }
        return dark <= light && light <= white;
    }
};

// One row in four greys, without the gauge: every pixel gets the grey of
// its brightness, but TransparentKey pixels where `keepTransparent` (a
// sprite row). The command runs it on every row; a road that takes planes a
// band of rows at a time runs it on each band.
void greyRow(Colour* row, int width, const GreyEdges& edges, bool keepTransparent);

// "Couleur -> NG4": over the sprite plane's extent (its width W and height
// H), column by column, rewrites every sprite pixel but the TransparentKey
// ones, and every background pixel at the same place, with the grey of its
// brightness (greyTable). A background smaller than the extent changes only
// where it lies inside it; one larger keeps its pixels beyond it. A pixel is
// rewritten even when it already holds its grey, so a second run can change
// the picture again (DarkGrey and LightGrey become White with the defaults).
//
// The gauge shows x × 100 / W for each column x while the run goes on (only
// when H > 0) and 0 at the end. Expects two distinct surfaces.
void convertToFourGreys(Surface& sprite, Surface& background, const Thresholds& thresholds, Gauge& gauge);

} // namespace quilbrix
