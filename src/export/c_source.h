#pragma once

#include "export/saved_level.h"

#include <string>

namespace quilbrix {

// The C identifier a base name gives: its ASCII letters, digits and
// underscores kept, every other byte an underscore, and "niveau_" in front
// of a name that is empty or starts with a digit ("Niv 1" gives "Niv_1",
// "1up" gives "niveau_1up").
std::string cIdentifier(const std::string& baseName);

// The name of the header levelCHeader's text goes in: the identifier and
// ".h".
std::string cHeaderName(const std::string& baseName);

// A C header for TIGCC and GCC4TI programs that declares the saved level as
// constant arrays, so that #include is all a game needs:
//  - ID_TILE_SIZE, ID_FLIP_H (0x800), ID_FLIP_V (0x400), ID_INDEX_MASK;
//  - for each plane (SPRITES, BACKGROUND): ID_P_COLS, ID_P_ROWS, ID_P_TILES;
//  - id_sprites_map[rows][cols] and id_background_map: the map entries as
//    16-bit values (tile index plus flags), which the compiler lays out for
//    the 68000 itself;
//  - id_sprites_tiles[tiles][tile size][2] and id_background_tiles: each
//    row of each tile as its dark plane word then its light plane word,
//    the leftmost pixel in the highest bit (unsigned short at 8 and 16
//    pixels, unsigned long at 32).
// ID is the identifier in capitals, id the identifier. An array that would
// be empty (a plane without cells, or without tiles) is left out; its
// constants say 0.
std::string levelCHeader(const Level& level, const std::string& baseName);

// The same of the level a save wrote, as read back.
std::string levelCHeader(const SavedLevel& level, const std::string& baseName);

} // namespace quilbrix
