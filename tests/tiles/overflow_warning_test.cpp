#include "tiles/build.h"
#include "tiles/overflow_warning.h"

#include <gtest/gtest.h>

namespace quilbrix {
namespace {

TEST(OverflowWarning, NamesEachOverflowingPlaneWithItsCountAndLimit)
{
    const std::string sprite
        = "Le plan de sprites demande 576 tuiles distinctes : au-delà de 511, la bande de "
          "tuiles et les indices de la carte ne peuvent plus les contenir. La carte et les "
          "tuiles de ce plan sont incomplètes et ne pourront pas être enregistrées.";
    const std::string background
        = "L'arrière-plan demande 1100 tuiles distinctes : au-delà de 1024, la bande de "
          "tuiles et les indices de la carte ne peuvent plus les contenir. La carte et les "
          "tuiles de ce plan sont incomplètes et ne pourront pas être enregistrées.";
    BuildReport report;
    report.sprite = { 511, 511 };
    report.background = { 0, 1024 };
    EXPECT_EQ(overflowWarning(report), "");
    report.sprite = { 576, 511 };
    EXPECT_EQ(overflowWarning(report), sprite);
    report.background = { 1100, 1024 };
    EXPECT_EQ(overflowWarning(report), sprite + "\n\n" + background);
    report.sprite = { 3, 511 };
    EXPECT_EQ(overflowWarning(report), background);
}

} // namespace
} // namespace quilbrix
