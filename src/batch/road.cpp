#include "batch/road.h"

#include "base/error.h"
#include "base/paths.h"
#include "export/replace_file.h"
#include "pictures/bmp.h"
#include "pictures/picture_file.h"
#include "tiles/overflow_warning.h"

#include <cassert>

namespace quilbrix {

void loadPlanes(WorkingState& state, const std::string& spritePicture, const std::string& backgroundPicture,
    const std::string& fullPicture)
{
    const struct {
        const std::string& path;
        Plane plane;
    } loads[] = { { spritePicture, Plane::Sprites }, { backgroundPicture, Plane::Background },
        { fullPicture, Plane::Full } };
    std::vector<std::pair<Plane, PictureReader>> pictures;
    for (const auto& load : loads)
        if (!load.path.empty())
            pictures.emplace_back(load.plane, PictureReader(load.path, PictureFormats::BitmapsAndPng));
    for (const auto& [plane, picture] : pictures)
        loadPlaneCommand(state, plane, picture);
}

void writeFullPlane(WorkingState& state, const std::string& file)
{
    // A plane holds at least one pixel each way: a loaded picture always
    // does, and so does the blank plane.
    replaceFile(pathFromUtf8(file), encodePictureFile(state.fullPlane().surface(), file));
}

RoadOutcome runRoad(WorkingState& state, const BatchOptions& options, const RoadEvents& events)
{
    assert(!options.help && !options.decode);
    const auto run = [&](const StepInfo& step, StepContext& context) {
        if (events.stepStarted)
            events.stepStarted(step.label);
        step.run(state, context);
        if (events.stepFinished)
            events.stepFinished();
    };

    // The tile size radio is read by the build only; setting it first is
    // what clicking it at any time before the build does.
    state.TileSize = options.tileSize;
    loadPlanes(state, options.spritePicture, options.backgroundPicture, options.fullPicture);

    StepContext context { options.settings, options.outputFolder, options.spritePicture, {}, {} };
    for (const Step step : options.steps) {
        run(stepInfo(step), context);
        if (step == Step::Build && events.warning) {
            const std::string warning = overflowWarning(*context.lastBuild);
            if (!warning.empty())
                events.warning(warning);
        }
    }

    for (const PreviewOutput& preview : options.previews) {
        try {
            run(stepInfo(preview.preview), context);
            writeFullPlane(state, preview.file);
        } catch (const Error& failure) {
            // The files written before stay, whole: whoever reads the
            // message must not think the level was lost with the preview.
            if (context.filesWritten.empty())
                throw;
            std::string written;
            for (const std::string& file : context.filesWritten)
                written += (written.empty() ? "" : ", ") + file;
            throw Error(std::string(failure.what()) + " ; fichiers déjà écrits, complets : " + written);
        }
        context.filesWritten.push_back(preview.file);
    }
    return RoadOutcome { context.lastBuild, std::move(context.filesWritten) };
}

} // namespace quilbrix
