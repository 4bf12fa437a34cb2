#pragma once

#include "state/settings.h"
#include "state/working_state.h"
#include "tiles/build.h"

#include <filesystem>
#include <string>

namespace quilbrix {

class PictureReader;

// The commands of the window's buttons over the working state and the
// settings the option controls hold. The window runs one per handler, and
// quilbrix-batch runs the same ones from its step table, so both give the
// same planes and files. The gauge of the state (CGauge1) moves as the
// command goes; errors are Error with a French message.

enum class Plane { Sprites, Background, Full };

// "Charger le plan de sprites", "Charger l'arrière-plan", "Charger le plan
// complet" once a file is chosen: `plane` takes the pixels of `picture`,
// whose header was checked when it was opened. A picture that fails to
// decode leaves the plane as it was. Returns the plane's control.
PictureControl& loadPlaneCommand(WorkingState& state, Plane plane, const PictureReader& picture);

// "Détourage des sprites": the sprite plane cut out against the full plane.
void cutOutCommand(WorkingState& state);

// "Couleur -> NG4": the sprite and background planes in four greys.
void fourGreysCommand(WorkingState& state, const Settings& settings);

// "Application du masque virtuel": the mask colour into the sprite plane.
void virtualMaskCommand(WorkingState& state, const Settings& settings);

// "Réel", "Ti89", "Ti92": the figures over the background painted into the
// full plane, in true colours or in a calculator's screen colours.
enum class Preview { Real, Ti89, Ti92 };
void previewCommand(WorkingState& state, Preview preview, const Settings& settings);

// "Création Cartes + Sprites": both planes cut into tiles at the state's
// TileSize. The report says whether a plane needs more tiles than it can
// keep; the results stay as the build made them.
BuildReport buildCommand(WorkingState& state, const Settings& settings);

// "  Sauvegarde": the last build's four files into `folder` (empty for the
// current folder) under the base name of the settings, whole or not at all.
// Returns the closing message that names `spritePicture`.
std::string saveCommand(const WorkingState& state, const Settings& settings,
    const std::filesystem::path& folder, const std::string& spritePicture);

} // namespace quilbrix
