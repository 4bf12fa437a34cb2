#pragma once

#include "state/gauge.h"
#include "state/level.h"
#include "state/picture_control.h"

#include <cassert>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quilbrix {

// The tile sizes the build offers, and the one selected at start.
inline constexpr int TileSizes[] = { 8, 16, 32 };
inline constexpr int DefaultTileSize = 16;

// The side of the blank White planes the window starts with.
inline constexpr int BlankPlaneSide = 105;

// What a count label reads before the first build.
inline constexpr const char* NotAvailable = "N/A";

// A label whose caption holds a value as text.
struct Label {
    std::string caption = NotAvailable;
};

// Everything the commands share while the window lives. Members carry the
// names of the controls that hold them; the core reaches them by what they
// are, through the accessors below.
struct WorkingState {
    PictureControl Image1 { BlankPlaneSide, BlankPlaneSide, true }; // sprite plane
    PictureControl Image2 { BlankPlaneSide, BlankPlaneSide, true }; // background plane
    PictureControl Image3 { BlankPlaneSide, BlankPlaneSide, true }; // full plane
    StripControl Image5 { 253, 17, false }; // tile strip of the sprite plane
    StripControl Image6 { 253, 17, false }; // tile strip of the background plane
    MatrixControl Image8 { 113, 113, false }; // map matrix of the sprite plane
    MatrixControl Image9 { 113, 113, false }; // map matrix of the background plane

    int TileSize = DefaultTileSize;

    std::optional<Map> SpriteMap;
    std::optional<Map> BackgroundMap;
    // The tiles of the last build of each plane, which its strip shows;
    // none before the first build.
    std::shared_ptr<const TileBank> SpriteTiles;
    std::shared_ptr<const TileBank> BackgroundTiles;

    Label Label23; // tile count of the sprite plane
    Label Label26; // tile count of the background plane

    Gauge CGauge1;

    PictureControl& spritePlane() { return Image1; }
    PictureControl& backgroundPlane() { return Image2; }
    PictureControl& fullPlane() { return Image3; }
    const PictureControl& spritePlane() const { return Image1; }
    const PictureControl& backgroundPlane() const { return Image2; }
    const PictureControl& fullPlane() const { return Image3; }
    StripControl& spriteStrip() { return Image5; }
    StripControl& backgroundStrip() { return Image6; }
    const StripControl& spriteStrip() const { return Image5; }
    const StripControl& backgroundStrip() const { return Image6; }
    MatrixControl& spriteMatrix() { return Image8; }
    MatrixControl& backgroundMatrix() { return Image9; }
    Label& spriteCount() { return Label23; }
    Label& backgroundCount() { return Label26; }
    const Label& spriteCount() const { return Label23; }
    const Label& backgroundCount() const { return Label26; }

    // Releases both maps, as closing the window does.
    void releaseMaps()
    {
        SpriteMap.reset();
        BackgroundMap.reset();
    }
};

} // namespace quilbrix
