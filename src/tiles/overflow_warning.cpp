#include "tiles/overflow_warning.h"

#include "state/plane_names.h"
#include "tiles/build.h"

namespace quilbrix {

std::string overflowWarning(const BuildReport& report)
{
    std::string text;
    const auto describe = [&](const PlaneBuild& plane, const std::string& subject) {
        if (!plane.overflow())
            return;
        if (!text.empty())
            text += "\n\n";
        text += subject + " demande " + std::to_string(plane.count) + " tuiles distinctes : au-delà de "
            + std::to_string(plane.limit)
            + ", la bande de tuiles et les indices de la carte ne peuvent plus les contenir. La carte et "
              "les tuiles de ce plan sont incomplètes et ne pourront pas être enregistrées.";
    };
    describe(report.sprite, sentenceStart(SpritePlaneName));
    describe(report.background, sentenceStart(BackgroundPlaneName));
    return text;
}

} // namespace quilbrix
