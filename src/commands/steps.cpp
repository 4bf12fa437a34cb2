#include "commands/steps.h"

#include "base/paths.h"
#include "export/file_name.h"
#include "export/save.h"

#include <algorithm>
#include <array>
#include <cassert>

namespace quilbrix {

namespace {

void cutOut(WorkingState& state, StepContext&)
{
    cutOutCommand(state);
}

void fourGreys(WorkingState& state, StepContext& context)
{
    fourGreysCommand(state, context.settings);
}

void virtualMask(WorkingState& state, StepContext& context)
{
    virtualMaskCommand(state, context.settings);
}

template <Preview kind> void preview(WorkingState& state, StepContext& context)
{
    previewCommand(state, kind, context.settings);
}

void build(WorkingState& state, StepContext& context)
{
    context.lastBuild = buildCommand(state, context.settings);
}

void save(WorkingState& state, StepContext& context)
{
    // The closing message is the window's box text; the batch tool reports
    // the files instead.
    saveCommand(state, context.settings, pathFromUtf8(context.outputFolder), context.spritePicture);
    for (const std::string& name : levelFileNames(context.settings.baseName))
        context.filesWritten.push_back(shownPathIn(context.outputFolder, name));
}

constexpr std::array<StepInfo, 8> Steps = { {
    { Step::CutOut, "cut-out", "Détourage des sprites", "Détourage des sprites", false, cutOut },
    { Step::FourGreys, "four-greys", "Couleur -> NG4", "Conversion en quatre gris", false, fourGreys },
    { Step::VirtualMask, "mask", "Application du masque virtuel", "Application du masque virtuel", false,
        virtualMask },
    { Step::PreviewReal, "real", "Réel", "Aperçu réel", true, preview<Preview::Real> },
    { Step::PreviewTi89, "ti89", "Ti89", "Aperçu Ti89", true, preview<Preview::Ti89> },
    { Step::PreviewTi92, "ti92", "Ti92", "Aperçu Ti92", true, preview<Preview::Ti92> },
    { Step::Build, "build", "Création Cartes + Sprites", "Construction des cartes", false, build },
    { Step::Save, "save", "Sauvegarde", "Enregistrement des fichiers", false, save },
} };

} // namespace

std::span<const StepInfo> allSteps()
{
    return Steps;
}

const StepInfo& stepInfo(Step step)
{
    const auto found
        = std::find_if(Steps.begin(), Steps.end(), [&](const StepInfo& info) { return info.step == step; });
    assert(found != Steps.end());
    return *found;
}

const StepInfo* findStep(std::string_view name)
{
    const auto found
        = std::find_if(Steps.begin(), Steps.end(), [&](const StepInfo& info) { return name == info.name; });
    return found == Steps.end() ? nullptr : &*found;
}

} // namespace quilbrix
