#include "commands/commands.h"

#include "export/save.h"
#include "pictures/picture_file.h"
#include "prepare/cut_out.h"
#include "prepare/four_greys.h"
#include "prepare/overlay_preview.h"
#include "prepare/virtual_mask.h"

namespace quilbrix {

namespace {

// The control that holds `plane`.
PictureControl& planeControl(WorkingState& state, Plane plane)
{
    switch (plane) {
    case Plane::Sprites: return state.spritePlane();
    case Plane::Background: return state.backgroundPlane();
    case Plane::Full: break;
    }
    return state.fullPlane();
}

} // namespace

PictureControl& loadPlaneCommand(WorkingState& state, Plane plane, const PictureReader& picture)
{
    // Decoded first: a picture that fails leaves the plane as it was.
    Surface pixels = picture.decode();
    PictureControl& control = planeControl(state, plane);
    control.load(std::move(pixels));
    return control;
}

void cutOutCommand(WorkingState& state)
{
    cutOutSprites(state.spritePlane().surface(), state.fullPlane().surface(), state.CGauge1);
}

void fourGreysCommand(WorkingState& state, const Settings& settings)
{
    convertToFourGreys(
        state.spritePlane().surface(), state.backgroundPlane().surface(), settings.thresholds, state.CGauge1);
}

void virtualMaskCommand(WorkingState& state, const Settings& settings)
{
    applyVirtualMask(state.spritePlane().surface(), settings.mask, state.CGauge1);
}

void previewCommand(WorkingState& state, Preview preview, const Settings& settings)
{
    Surface& sprites = state.spritePlane().surface();
    Surface& background = state.backgroundPlane().surface();
    Surface& full = state.fullPlane().surface();
    if (preview == Preview::Real)
        previewTrueColours(sprites, background, full, settings.mask, state.CGauge1);
    else
        previewOnCalculator(sprites, background, full, settings.mask,
            preview == Preview::Ti89 ? Ti89Palette : Ti92Palette, state.CGauge1);
}

BuildReport buildCommand(WorkingState& state, const Settings& settings)
{
    return buildMaps(state, settings.mirrorMatching);
}

std::string saveCommand(const WorkingState& state, const Settings& settings,
    const std::filesystem::path& folder, const std::string& spritePicture)
{
    return saveLevel(state, settings.baseName, folder, spritePicture);
}

} // namespace quilbrix
