#pragma once

#include "export/tile_file.h"
#include "state/level.h"

#include "state/surface.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quilbrix {

// What checkPlaneFiles found in a plane's two files.
struct PlaneFilesCheck {
    std::size_t tiles = 0; // tiles in the tile file
    std::size_t named = 0; // tiles the map names: its highest index plus one (0 without cells)
};

// Checks a plane's map file and tile file as decodePlane reads them, without
// drawing anything, and throws what decodePlane throws.
PlaneFilesCheck checkPlaneFiles(const std::vector<std::uint8_t>& mapFile,
    const std::vector<std::uint8_t>& tileFile, int cols, int rows, int tileSize);

// Rebuilds the four-grey picture of a plane from its map file and its tile
// file: a surface of cols·tileSize × rows·tileSize pixels where cell (c, r)
// shows the tile its map entry names, mirrored left-right for
// FlipHorizontal and top-bottom for FlipVertical, each pixel the grey of
// its dark and light bits. This is the reverse of WriteMapFile and
// WriteTileFile, up to the colours the tile file cannot tell apart (every
// colour but the three darker greys comes back White).
//
// Throws Error with a French message when the map file is not exactly two
// bytes per cell, when the tile file does not hold a whole number of
// tiles, or when an entry is no tile index plus flags or names a tile the
// tile file does not hold.
//
// Expects cols ≥ 0, rows ≥ 0 and tileSize 8, 16 or 32.
Surface decodePlane(const std::vector<std::uint8_t>& mapFile, const std::vector<std::uint8_t>& tileFile,
    int cols, int rows, int tileSize);

// The picture of one plane of a level, drawn as decodePlane draws it.
// Expects a map whose every entry names a tile the bank keeps.
Surface decodePlane(const LevelPlane& plane);

} // namespace quilbrix
