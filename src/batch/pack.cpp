#include "batch/pack.h"

#include "base/error.h"
#include "base/paths.h"
#include "export/c_source.h"
#include "export/file_name.h"
#include "export/replace_file.h"

namespace quilbrix {

namespace {

// The calculator files and C header of `saved`, written under `lock`.
std::vector<std::string> writePack(const FileSetLock& lock, const SavedLevel& saved, const Level& level,
    const std::string& baseName, const std::string& folder, const PackTargets& targets, FileLayer& layer)
{
    std::vector<std::string> names;
    std::vector<std::vector<std::uint8_t>> contents;
    for (const CalculatorModel model : targets.calculators) {
        names.push_back(calculatorFileName(baseName, model));
        contents.push_back(calculatorGroupFile(saved, baseName, model, targets.calculatorFolder));
    }
    if (targets.cSource) {
        names.push_back(cHeaderName(baseName));
        const std::string header = levelCHeader(level, baseName);
        contents.emplace_back(header.begin(), header.end());
    }
    return replaceFilesIn(lock, folder, names, contents, layer);
}

// The first file a pack writes, named when its folder takes no new file.
std::filesystem::path firstPackFile(const std::filesystem::path& place, const std::string& baseName,
    const PackTargets& targets)
{
    return place
        / pathFromUtf8(targets.calculators.empty() ? cHeaderName(baseName)
                                                   : calculatorFileName(baseName, targets.calculators.front()));
}

} // namespace

std::vector<std::string> packLevel(const std::string& baseName, const std::string& folder,
    const PlaneSize& spriteSize, const PlaneSize& backgroundSize, int tileSize, const PackTargets& targets,
    FileLayer& layer)
{
    const std::filesystem::path place = pathFromUtf8(folder);
    // The level is read and its calculator files written under its lock,
    // after a save of it that was cut off is finished or undone: never a
    // mix of two saves.
    const FileSetLock lock(place, baseName, layer, "", firstPackFile(place, baseName, targets));
    const SavedLevel saved = readSavedLevel(place, baseName, spriteSize, backgroundSize, tileSize);
    return writePack(lock, saved, levelOf(saved), baseName, folder, targets, layer);
}

std::vector<std::string> packLevel(const Level& level, const std::string& baseName, const std::string& folder,
    const PackTargets& targets, FileLayer& layer)
{
    const std::filesystem::path place = pathFromUtf8(folder);
    const FileSetLock lock(place, baseName, layer, "", firstPackFile(place, baseName, targets));
    return writePack(lock, savedLevelOf(level, place, baseName), level, baseName, folder, targets, layer);
}

} // namespace quilbrix
