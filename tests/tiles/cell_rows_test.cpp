// The build from cell rows given one at a time, in a shuffled order, as the
// batch road gives them, and the build of whole planes at every vector
// level, against the direct search on random planes.
#include "planes.h"
#include "reference_build.h"

#include "base/vector_level.h"
#include "tiles/build.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>

namespace quilbrix {
namespace {

using testing::randomTile;
using testing::Symmetry;
using testing::Tile;

// The plane's cells given a cell row at a time, the rows in a shuffled
// order, each from copies that are gone once given.
PlaneBuild buildFromCellRows(const Surface& picture, int tileSize, bool mirror, StripControl& strip,
    MatrixControl& matrix, std::optional<Map>& map, Label& label, Gauge& gauge)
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
    return cells.build(strip, matrix, map, label, 0, mirror, gauge);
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
            PictureControl plane(105, 105, true);
            StripControl strip(253, 17, false);
            MatrixControl matrix(113, 113, false);
            plane.load(picture);
            std::optional<Map> map;
            Label label;
            Gauge gauge;
            const PlaneBuild built = fromRows
                ? buildFromCellRows(picture, tileSize, mirror, strip, matrix, map, label, gauge)
                : BuildPlane(plane, strip, matrix, map, label, 0, tileSize, mirror, gauge);
            resetVectorLevel();
            EXPECT_EQ(built.count, expected.count) << how;
            EXPECT_EQ(label.caption, std::to_string(expected.count)) << how;
            ASSERT_TRUE(map) << how;
            EXPECT_EQ(map->entries, expected.entries) << how;
            EXPECT_TRUE(strip.surface() == expected.strip) << how;
        }
}

struct Scenario {
    const char* name;
    int tileSize;
    int poolSize; // distinct tiles to draw cells from
    int palette; // colours per tile
    int cols, rows;
    int extra; // pixels beyond the last whole cell
};

void PrintTo(const Scenario& s, std::ostream* os)
{
    *os << s.name;
}

class CellRows : public ::testing::TestWithParam<Scenario> { };

TEST_P(CellRows, SameEntriesIndicesStripsAndCountsAsTheDirectSearch)
{
    const Scenario& s = GetParam();
    std::mt19937 rng(static_cast<unsigned>(s.tileSize * 31 + s.poolSize));
    const Symmetry kinds[]
        = { Symmetry::None, Symmetry::LeftRight, Symmetry::TopBottom, Symmetry::HalfTurn, Symmetry::All };
    for (int round = 0; round < 2; ++round) {
        std::vector<Tile> pool;
        for (int i = 0; i < s.poolSize; ++i)
            pool.push_back(randomTile(rng, s.tileSize, s.palette, kinds[(i + round) % 5]));
        const Surface picture = testing::tiledPlane(rng, pool, s.tileSize, s.cols, s.rows, s.extra);
        for (const bool mirror : { true, false })
            expectSameAsReference(picture, s.tileSize, mirror,
                std::string(s.name) + " round " + std::to_string(round)
                    + (mirror ? " flipping" : " no flipping"));
    }
}

INSTANTIATE_TEST_SUITE_P(RandomPlanes, CellRows,
    ::testing::Values(Scenario { "few_tiles_8", 8, 6, 2, 12, 9, 3 },
        Scenario { "few_tiles_16", 16, 6, 2, 8, 7, 0 }, Scenario { "few_tiles_32", 32, 5, 2, 5, 4, 17 },
        Scenario { "many_tiles_8", 8, 1500, 4, 48, 40, 5 },
        // Past the strip: tiles that can never match again.
        Scenario { "overflow_32", 32, 700, 4, 40, 30, 0 }, Scenario { "overflow_8", 8, 2600, 4, 80, 60, 0 }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CellRows, EveryCellDistinctAndPlanesWithoutCells)
{
    for (const int size : { 8, 16, 32 })
        expectSameAsReference(
            testing::distinctPlane(256, 160, size), size, true, "distinct " + std::to_string(size));
    expectSameAsReference(Surface(31, 31, DarkGrey), 32, true, "small");
    expectSameAsReference(Surface(105, 105, White), 16, true, "blank");
}

} // namespace
} // namespace quilbrix
