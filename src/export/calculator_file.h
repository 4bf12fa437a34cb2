#pragma once

#include "export/saved_level.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace quilbrix {

// The calculators a level's variables can be written for.
enum class CalculatorModel { Ti89, Ti92Plus, Voyage200 };

// The group file of a level for `model`: the base name's identifier and
// ".89g", ".9xg" or ".v2g".
std::string calculatorFileName(const std::string& baseName, CalculatorModel model);

// The calculator variable names of the four level files, in the order of
// levelFileNames: the base name's first six letters, digits or underscores
// in lower case ("q" in front of a name that is empty or starts with a
// digit), then "m1", "m2" for the maps and "t1", "t2" for the tiles:
// "Demo" gives demom1, demom2, demot1, demot2. At most 8 characters, valid
// on the calculator and unique in their folder.
std::array<std::string, 4> calculatorVariableNames(const std::string& baseName);

// The type tags VAR-LINK shows for the maps and the tiles.
inline constexpr const char* MapVariableTag = "qmap";
inline constexpr const char* TileVariableTag = "qtil";

// The most bytes a variable of third-party data can carry besides its tag.
inline constexpr std::size_t MostVariableBytes = 65000;

// A calculator folder name given by a user: 1 to 8 letters, digits or
// underscores, starting with a letter. Throws Error otherwise.
std::string checkedCalculatorFolder(const std::string& folder);

// The content of a third-party data variable as the calculator stores it
// and a variable file carries it: the length of what follows (2 bytes, high
// byte first), `payload` unchanged, then 0, the tag, 0 and 0xF8 (the type
// byte of third-party data).
std::vector<std::uint8_t> otherVariableData(const std::vector<std::uint8_t>& payload, const std::string& tag);

// One group file for `model` (the format TiLP sends and the calculator's
// own link software writes), holding the four level files of `level` as
// third-party data variables in `folder` (checked), named by
// calculatorVariableNames, with a fixed comment so that the same level
// always gives the same bytes. Throws Error naming the level file when one
// holds more than MostVariableBytes.
std::vector<std::uint8_t> calculatorGroupFile(
    const SavedLevel& level, const std::string& baseName, CalculatorModel model, const std::string& folder);

} // namespace quilbrix
