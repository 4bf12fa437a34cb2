// The build from cell rows given one at a time, in a shuffled order, as the
// batch road gives them, and the build of whole planes at every vector
// level, against the direct search on random planes.
#include "build_scenarios.h"

#include "base/vector_level.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>

namespace quilbrix {
namespace {

using testing::BuildControls;
using testing::Scenario;

// The plane's cells given a cell row at a time, the rows in a shuffled
// order, each from copies that are gone once given.
PlaneBuild buildFromCellRows(const Surface& picture, int tileSize, bool mirror, BuildControls& controls)
{
    PlaneCells cells(picture.width(), picture.height(), tileSize);
    std::vector<int> order(static_cast<std::size_t>(cells.cellRows()));
    std::iota(order.begin(), order.end(), 0);
    std::shuffle(order.begin(), order.end(), std::mt19937(static_cast<unsigned>(picture.width())));
    for (const int r : order) {
        std::vector<std::vector<Colour>> rows;
        std::vector<const Colour*> lines;
        for (int py = 0; py < tileSize; ++py) {
            const Colour* row = picture.row(r * tileSize + py);
            rows.emplace_back(row, row + picture.width());
        }
        for (const auto& row : rows)
            lines.push_back(row.data());
        cells.addCellRow(r, lines.data());
    }
    return cells.build(
        controls.strip, controls.matrix, controls.map, controls.label, 0, mirror, controls.gauge);
}

// The build of `picture`, from the whole plane and from its cell rows, at
// every vector level this processor runs, against the direct search.
void expectSameAsReference(const Surface& picture, int tileSize, bool mirror, const std::string& what)
{
    const auto expected = reference::buildPlane(picture, tileSize, mirror);
    std::vector<VectorLevel> levels { VectorLevel::Portable };
    if (vectorLevelAvailable(VectorLevel::Avx2))
        levels.push_back(VectorLevel::Avx2);
    for (const VectorLevel level : levels)
        for (const bool fromRows : { false, true }) {
            const std::string how = what + (level == VectorLevel::Avx2 ? ", AVX2" : ", portable")
                + (fromRows ? ", from cell rows" : ", from the plane");
            chooseVectorLevel(level);
            BuildControls controls;
            const PlaneBuild built = fromRows ? buildFromCellRows(picture, tileSize, mirror, controls)
                                              : controls.buildWhole(picture, tileSize, mirror);
            resetVectorLevel();
            controls.expectSameAs(expected, built, how);
        }
}

class CellRows : public ::testing::TestWithParam<Scenario> { };

TEST_P(CellRows, SameEntriesIndicesStripsAndCountsAsTheDirectSearch)
{
    const Scenario& s = GetParam();
    testing::forEachScenarioPlane(s, static_cast<unsigned>(s.tileSize * 31 + s.poolSize), 2,
        [&](const Surface& picture, bool mirror, const std::string& what) {
            expectSameAsReference(picture, s.tileSize, mirror, what);
        });
}

INSTANTIATE_TEST_SUITE_P(
    RandomPlanes, CellRows, ::testing::ValuesIn(testing::RandomPlaneScenarios), testing::scenarioName);

TEST(CellRows, EveryCellDistinctAndPlanesWithoutCells)
{
    for (const auto& planes : { testing::distinctPlanes(), testing::smallAndUniformPlanes() })
        for (const testing::FixedPlane& plane : planes)
            expectSameAsReference(plane.picture, plane.tileSize, true, plane.what);
}

} // namespace
} // namespace quilbrix
