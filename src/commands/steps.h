#pragma once

#include "commands/commands.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quilbrix {

// The commands a road of quilbrix-batch can run, in the window's order.
enum class Step { CutOut, FourGreys, VirtualMask, PreviewReal, PreviewTi89, PreviewTi92, Build, Save };

// What a step works with besides the working state, and what it leaves.
struct StepContext {
    Settings settings;
    // Where a save writes (UTF-8; empty for the current folder), and the
    // sprite picture its message names.
    std::string outputFolder;
    std::string spritePicture;

    std::optional<BuildReport> lastBuild; // the report of the last build
    std::vector<std::string> filesWritten; // UTF-8, in the order written
};

// Each step once: everything the command line, its help and the road know
// of it.
struct StepInfo {
    Step step;
    const char* name; // in --steps and --preview: "cut-out", "ti89", ...
    const char* button; // the caption of the window's button
    const char* label; // on the progress line: "Construction des cartes"
    bool preview; // may be written as a picture by --preview
    void (*run)(WorkingState& state, StepContext& context);
};

// Every step, in the window's order.
std::span<const StepInfo> allSteps();

const StepInfo& stepInfo(Step step);

// The step named `name`, or nullptr.
const StepInfo* findStep(std::string_view name);

} // namespace quilbrix
