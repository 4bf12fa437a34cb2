#include "batch/pack.h"

#include "base/error.h"
#include "base/paths.h"
#include "export/c_source.h"
#include "export/file_name.h"
#include "export/replace_file.h"

namespace quilbrix {

std::vector<std::string> packLevel(const std::string& baseName, const std::string& folder,
    const PlaneSize& spriteSize, const PlaneSize& backgroundSize, int tileSize, const PackTargets& targets,
    FileLayer& layer)
{
    const std::filesystem::path place = pathFromUtf8(folder);
    // The level is read and its calculator files written under its lock,
    // after a save of it that was cut off is finished or undone: never a
    // mix of two saves.
    const std::string first = targets.calculators.empty()
        ? cHeaderName(baseName)
        : calculatorFileName(baseName, targets.calculators.front());
    const FileSetLock lock(place, baseName, layer, "", place / pathFromUtf8(first));
    const SavedLevel level = readSavedLevel(place, baseName, spriteSize, backgroundSize, tileSize);

    std::vector<std::string> names;
    std::vector<std::vector<std::uint8_t>> contents;
    for (const CalculatorModel model : targets.calculators) {
        names.push_back(calculatorFileName(baseName, model));
        contents.push_back(calculatorGroupFile(level, baseName, model, targets.calculatorFolder));
    }
    if (targets.cSource) {
        names.push_back(cHeaderName(baseName));
        const std::string header = levelCHeader(level, baseName);
        contents.emplace_back(header.begin(), header.end());
    }

    return replaceFilesIn(lock, folder, names, contents, layer);
}

} // namespace quilbrix
