// The fast build against the direct search on many random planes.
#include "build_scenarios.h"

#include <gtest/gtest.h>

namespace quilbrix {
namespace {

using testing::BuildControls;
using testing::Scenario;

PlaneBuild expectSameAsReference(const Surface& picture, int tileSize, bool mirror, const std::string& what)
{
    BuildControls controls;
    const PlaneBuild built = controls.buildWhole(picture, tileSize, mirror);
    controls.expectSameAs(reference::buildPlane(picture, tileSize, mirror), built, what);
    return built;
}

class Differential : public ::testing::TestWithParam<Scenario> { };

TEST_P(Differential, SameEntriesIndicesStripsAndCounts)
{
    const Scenario& s = GetParam();
    testing::forEachScenarioPlane(s, static_cast<unsigned>(s.tileSize * 7919 + s.poolSize), 3,
        [&](const Surface& picture, bool mirror, const std::string& what) {
            const PlaneBuild built = expectSameAsReference(picture, s.tileSize, mirror, what);
            EXPECT_EQ(built.count > StripWidth / s.tileSize, s.overflow) << built.count;
        });
}

INSTANTIATE_TEST_SUITE_P(
    RandomPlanes, Differential, ::testing::ValuesIn(testing::RandomPlaneScenarios), testing::scenarioName);

TEST(Differential, EveryCellDistinct)
{
    for (const testing::FixedPlane& plane : testing::distinctPlanes())
        expectSameAsReference(plane.picture, plane.tileSize, true, plane.what);
}

TEST(Differential, PlaneSmallerThanOneTileAndUniformPlanes)
{
    for (const testing::FixedPlane& plane : testing::smallAndUniformPlanes())
        expectSameAsReference(plane.picture, plane.tileSize, true, plane.what);
}

} // namespace
} // namespace quilbrix
