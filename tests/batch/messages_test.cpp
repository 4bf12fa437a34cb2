// The batch tool's own lines: the summary and the progress line.

#include "batch/progress_line.h"
#include "road/road.h"
#include "batch/summary.h"

#include <gtest/gtest.h>

#include <sstream>

namespace quilbrix {
namespace {

TEST(SummaryLine, CountsThenFiles)
{
    RoadOutcome outcome;
    EXPECT_EQ(summaryLine(outcome), "Aucun fichier écrit");
    outcome.filesWritten = { "p.bmp" };
    EXPECT_EQ(summaryLine(outcome), "Fichier écrit : p.bmp");
    outcome.lastBuild = BuildReport {};
    outcome.lastBuild->sprite.count = 12;
    outcome.lastBuild->background.count = 40;
    outcome.filesWritten = { "Demo1.lvl", "Demo2.lvl", "Demo1.bin", "Demo2.bin" };
    EXPECT_EQ(summaryLine(outcome),
        "Plan de sprites : 12 tuiles, arrière-plan : 40 tuiles ; fichiers écrits : Demo1.lvl, Demo2.lvl, "
        "Demo1.bin, Demo2.bin");
    outcome.lastBuild->sprite.count = 1;
    outcome.lastBuild->background.count = 0;
    outcome.filesWritten.clear();
    EXPECT_EQ(
        summaryLine(outcome), "Plan de sprites : 1 tuile, arrière-plan : 0 tuile ; aucun fichier écrit");
    EXPECT_EQ(decodeSummaryLine({ "a", "b" }), "Plans décodés ; fichiers écrits : a, b");
}

TEST(ProgressLine, RewritesItselfInPlaceAndLeavesNoTrace)
{
    std::ostringstream out;
    {
        ProgressLine line(out, true);
        line.start("Construction des cartes");
        line.show(42);
        line.show(100);
        line.show(0);
        line.clear();
        line.start("Aperçu Ti89");
        line.show(7);
        // Destroyed with a line shown: erased all the same.
    }
    // "Construction des cartes… 42 %" is 29 characters, the one of 100 %
    // 30; the ellipsis and the cedilla count as one each.
    EXPECT_EQ(out.str(),
        "\rConstruction des cartes… 42 %"
        "\rConstruction des cartes… 100 %"
        "\rConstruction des cartes… 0 %  "
        "\r" + std::string(30, ' ')
            + "\r"
              "\rAperçu Ti89… 7 %"
              "\r"
            + std::string(16, ' ') + "\r");
}

TEST(ProgressLine, DisabledWritesNothing)
{
    std::ostringstream out;
    ProgressLine line(out, false);
    line.start("Construction des cartes");
    line.show(42);
    line.clear();
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(progressText("Détourage des sprites", 9), "Détourage des sprites… 9 %");
}

TEST(ProgressLine, AStepThatNeverMovesTheGaugeLeavesNoLine)
{
    std::ostringstream out;
    ProgressLine line(out, true);
    line.start("Enregistrement des fichiers");
    line.clear();
    line.start("Détourage des sprites");
    EXPECT_EQ(out.str(), "");
}

} // namespace
} // namespace quilbrix
