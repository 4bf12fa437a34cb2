#pragma once

#include "commands/steps.h"
#include "state/working_state.h"
#include "tiles/build.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quilbrix {

// The road of one level without the window: each step runs the command of
// the step table, the one the window's button runs, on a working state of
// the same shape, so both give the same planes and files; or, band by
// band, the same steps' rules on rows of the pictures. The gauge of the
// state (CGauge1) moves as in the window; whoever runs the road watches it
// through the gauge's view. quilbrix-batch is a front end of it, and so
// can another be.

// The road of one level in the window's order, run when no steps are
// given.
inline const std::vector<Step> DefaultSteps
    = { Step::CutOut, Step::FourGreys, Step::VirtualMask, Step::Build, Step::Save };

// An overlay preview to write as a picture once the steps are done.
struct PreviewOutput {
    Step preview = Step::PreviewReal; // PreviewReal, PreviewTi89 or PreviewTi92
    std::string file; // UTF-8 path, taken as given
};

// What a road is asked to do, with the window's defaults.
struct RoadRequest {
    // The plane pictures (UTF-8 paths); an empty one was not given, and its
    // plane stays the blank White plane the window starts with.
    std::string spritePicture;
    std::string backgroundPicture;
    std::string fullPicture;

    // Thresholds, mask colour, mirror matching and base name, as the option
    // controls hold them at start.
    Settings settings;
    int tileSize = DefaultTileSize;
    // Where the level files are written; empty means the current folder.
    std::string outputFolder;

    std::vector<Step> steps = DefaultSteps;
    std::vector<PreviewOutput> previews; // in the order given
};

// What the road tells as it goes. Any of them may be empty.
struct RoadEvents {
    // Before each step, with the text that names it ("Construction des
    // cartes"), and after it when it ended without an error.
    std::function<void(const std::string& label)> stepStarted;
    std::function<void()> stepFinished;
    // The build's warning when a plane overflowed (overflowWarning).
    std::function<void(const std::string& text)> warning;
};

// What a road did, for the closing summary.
struct RoadOutcome {
    std::optional<BuildReport> lastBuild; // the report of the last build step
    std::vector<std::string> filesWritten; // UTF-8, in the order written
};

// The three loaders: each picture given (a UTF-8 path; empty for none; a
// bitmap or a PNG) replaces its plane, sprites, background then full plane. Every picture
// given is opened and its header checked before any is decoded, so a bad
// third picture costs no decoding of the first two. A plane not given stays
// as it is (a fresh state's is the blank White plane). The readers' errors
// pass through.
void loadPlanes(WorkingState& state, const std::string& spritePicture, const std::string& backgroundPicture,
    const std::string& fullPicture);

// Writes the full plane, its whole surface, to `file` (UTF-8) through
// replaceFile, as PNG when the name ends in ".png" and as a 24-bit bitmap
// otherwise: the file is whole or keeps what it held.
void writeFullPlane(WorkingState& state, const std::string& file);

// The road `request` asks for: sets the tile size, loads the planes, runs
// the steps in their order, then each preview of request.previews, writing
// its picture. The first error stops the road where it arose, as a command
// of the window stops: what was written before stays, complete.
RoadOutcome runRoad(WorkingState& state, const RoadRequest& request, const RoadEvents& events);

// Whether the road of `request` can go band by band: the three pictures
// given, and steps that are preparation commands (cut-out, four greys,
// mask) followed by the build and, maybe, the save; previews to write may
// follow.
bool roadFitsBands(const RoadRequest& request);

// The label of the banded road's first step, while the bands go.
inline constexpr const char* BandsLabel = "Lecture et préparation des plans";

// runRoad's road, for requests that fit bands, without holding the planes:
// the three pictures are read a band of rows at a time, each once (see
// PictureBands: only an interlaced PNG, or a picture whose forward order
// is not the road's, is decoded whole), every
// preparation step runs on the band while it is in the processor's cache,
// and the band's cells go to the build; the previews are painted band by
// band into a full plane each, kept until they are written. The files
// written, the maps, strips, matrices and counts it leaves and the outcome
// are runRoad's; the planes of `state` are left as they were. The events
// tell one step, BandsLabel, for the bands, then the build, the save and
// the previews as runRoad tells them.
//
// Any other road, or pictures of different sizes (known from the headers),
// is run by runRoad, decided before any pixel is read. An error met while
// the bands go is reported at once, never by running the road again: the
// same message runRoad gives, since the pictures before the failing one
// (sprites, background, full, the order runRoad decodes them in) are read
// to their end first and the first of them to fail is reported.
RoadOutcome runBandedRoad(WorkingState& state, const RoadRequest& request, const RoadEvents& events);

} // namespace quilbrix
