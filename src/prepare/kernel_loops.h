#pragma once

// The loops of the preparation commands, included by each unit that
// compiles them for one vector level. Everything here has internal
// linkage, so that the copies compiled for different levels never stand in
// for each other at link time.

#include "prepare/kernels.h"
#include "prepare/select_mask.h"
#include "state/surface.h"

#ifndef QUILBRIX_KERNEL
#define QUILBRIX_KERNEL
#endif

namespace quilbrix {
namespace {

// Writing the key over a pixel that already holds it is the same as
// leaving it, so the loops write without a branch.
QUILBRIX_KERNEL void markDifferences(Colour* row, const Colour* other, std::uint32_t* marked, int first, int last)
{
    if (marked == nullptr) {
        for (int x = first; x < last; ++x) {
            const Colour p = row[x];
            row[x] = p != other[x] ? TransparentKey : p;
        }
        return;
    }
    for (int x = first; x < last; ++x) {
        const Colour p = row[x];
        const std::uint32_t differs = p != other[x];
        row[x] = differs ? TransparentKey : p;
        marked[x] |= differs;
    }
}

QUILBRIX_KERNEL void markBeyond(Colour* row, std::uint32_t* marked, int first, int last)
{
    for (int x = first; x < last; ++x) {
        const Colour p = row[x];
        const std::uint32_t differs = p != InvalidColour;
        row[x] = differs ? TransparentKey : p;
        marked[x] |= differs;
    }
}

// A pixel can equal at most one of the mask colour and TransparentKey, so
// each change is a flip of bits, applied where its test holds. This form
// leaves the loop bound by memory; two nested selections took twice as
// long.
QUILBRIX_KERNEL void maskRows(Colour* rows, int width, int count, Colour grey, Colour toNeighbour, Colour toMask)
{
    for (int y = 0; y < count; ++y) {
        Colour* row = rows + static_cast<std::ptrdiff_t>(y) * width;
        for (int x = 0; x < width; ++x) {
            const Colour p = row[x];
            row[x] = p ^ (selectMask(p == grey) & toNeighbour) ^ (selectMask(p == TransparentKey) & toMask);
        }
    }
}

// The screen colour of a grey, or `under` for any other colour. At most
// one of the tests holds, so the hits are combined with masks, which lets
// the compiler treat several pixels at once.
inline Colour screenBackground(const ScreenColours& screen, Colour g, Colour under)
{
    const Colour b = selectMask(g == Black), d = selectMask(g == DarkGrey), l = selectMask(g == LightGrey),
                 w = selectMask(g == White);
    return (b & screen.black) | (d & screen.darkGrey) | (l & screen.lightGrey) | (w & screen.white)
        | (~(b | d | l | w) & under);
}

// The mask colour lets `under` show, like every colour outside the four
// greys.
template <bool BlackMask> Colour screenSprite(const ScreenColours& screen, Colour s, Colour under)
{
    const Colour l = selectMask(s == LightGrey), d = selectMask(s == DarkGrey);
    const Colour o = BlackMask ? selectMask(s == White) : selectMask(s == Black);
    const Colour other = BlackMask ? screen.white : screen.black;
    return (l & screen.lightGrey) | (d & screen.darkGrey) | (o & other) | (~(l | d | o) & under);
}

template <bool BlackMask>
QUILBRIX_KERNEL void paintOnCalculator(
    Colour* out, const Colour* s, const Colour* g, int first, int last, const ScreenColours& colours)
{
    // A copy the loops can keep in registers.
    const ScreenColours screen = colours;
    if (g != nullptr) {
        for (int x = first; x < last; ++x) {
            const Colour sv = s[x], gv = g[x], under = out[x];
            out[x] = screenSprite<BlackMask>(screen, sv, screenBackground(screen, gv, under));
        }
    } else {
        for (int x = first; x < last; ++x) {
            const Colour sv = s[x], under = out[x];
            out[x] = screenSprite<BlackMask>(screen, sv, under);
        }
    }
}

// The full plane stores each pixel as a write stores it: outside the
// background the InvalidColour read there becomes Black.
QUILBRIX_KERNEL void paintTrueColours(Colour* out, const Colour* s, const Colour* g, int first, int last, Colour maskGrey)
{
    if (g != nullptr) {
        for (int x = first; x < last; ++x) {
            const Colour sv = s[x], gv = g[x];
            out[x] = Surface::storable(sv != maskGrey ? sv : gv);
        }
    } else {
        for (int x = first; x < last; ++x) {
            const Colour sv = s[x];
            out[x] = sv != maskGrey ? Surface::storable(sv) : Black;
        }
    }
}

} // namespace
} // namespace quilbrix
