#pragma once

#include "base/file_layer.h"

#include "export/calculator_file.h"
#include "export/saved_level.h"

#include <string>
#include <vector>

namespace quilbrix {

// What --pack writes from a saved level.
struct PackTargets {
    std::vector<CalculatorModel> calculators; // one group file each
    bool cSource = false; // the C header
    std::string calculatorFolder = "main";
};

// Reads the level saved in `folder` (UTF-8, empty for the current folder)
// under `baseName` with readSavedLevel, under the level's lock (FileSetLock:
// a save of it that was cut off is finished or undone first, and no other
// program writes it meanwhile), then writes in that folder, all
// together through replaceFiles (whole, or nothing changed), one group file
// for each calculator asked (calculatorFileName) and the C header
// (cHeaderName). Returns the files written, as paths in that folder (bare
// names for the current folder). readSavedLevel's and the writers' errors
// pass through; nothing is written then.
std::vector<std::string> packLevel(const std::string& baseName, const std::string& folder,
    const PlaneSize& spriteSize, const PlaneSize& backgroundSize, int tileSize, const PackTargets& targets,
    FileLayer& layer = systemFiles());

// The same of `level` as the road's save just wrote it in `folder` under
// `baseName`, without reading its files back: the calculator files carry
// the bytes levelFiles gives, which are those the save wrote.
std::vector<std::string> packLevel(const Level& level, const std::string& baseName, const std::string& folder,
    const PackTargets& targets, FileLayer& layer = systemFiles());

} // namespace quilbrix
