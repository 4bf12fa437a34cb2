// Cells crafted to share one hash: they build as the direct search builds
// them, and the build's work grows with the cells, not with their square.
#include "build_scenarios.h"
#include "colliding_cells.h"
#include "planes.h"
#include "reference_build.h"

#include "base/vector_level.h"
#include "tiles/build.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <random>
#include <set>

namespace quilbrix {
namespace {

using testing::CollidingFamily;

// Keys fixed in advance, as a program with constant keys would have them:
// the family made against them is what a picture could hold without
// knowing this process's keys.
TileHashKeyArray fixedKeys()
{
    TileHashKeyArray keys;
    std::uint64_t state = 0x9E3779B97F4A7C15u;
    for (auto& k : keys) {
        state += 0x9E3779B97F4A7C15u;
        std::uint64_t z = state;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
        k = static_cast<std::uint32_t>(z ^ (z >> 31));
    }
    return keys;
}

template <int Size> void expectFamilyShapes()
{
    // Made against this process's keys, as by somebody who knows them: one
    // hash, distinct pixels, colours of 24 bits.
    const CollidingFamily<Size> known(detail::TileHashKeys.data());
    std::set<std::vector<Colour>> members;
    const std::uint64_t hash = tileHash<Size>(known.member(0).data());
    for (std::uint64_t m = 0; m < 200; ++m) {
        const std::vector<Colour> cell = known.member(m * 0x9E3779B9u);
        EXPECT_EQ(tileHash<Size>(cell.data()), hash) << Size << " pixels, member " << m;
        for (const Colour p : cell)
            ASSERT_LT(p, 0x1000000u) << Size << " pixels, member " << m;
        members.insert(cell);
    }
    EXPECT_EQ(members.size(), 200u) << Size << " pixels";

    // Made against keys fixed in advance: under this process's keys, the
    // members' hashes are as distinct as any cells'. Two given cells share
    // a hash for one key set in 2^32 at most, so 64 members collide for
    // fewer than one run in a million.
    const TileHashKeyArray keys = fixedKeys();
    const CollidingFamily<Size> guessed(keys.data());
    std::set<std::uint64_t> hashes;
    for (std::uint64_t m = 0; m < 64; ++m)
        hashes.insert(tileHash<Size>(guessed.member(m).data()));
    EXPECT_EQ(hashes.size(), 64u) << Size << " pixels";
}

TEST(CollidingCells, OneHashForEveryMemberUnderTheKeysTheyWereMadeFor)
{
    expectFamilyShapes<8>();
    expectFamilyShapes<16>();
    expectFamilyShapes<32>();
}

// The plane's cells given a cell row at a time, as the banded road does.
PlaneBuild buildFromCellRows(const Surface& picture, int tileSize, bool mirror, testing::BuildControls& controls)
{
    PlaneCells cells(picture.width(), picture.height(), tileSize);
    std::vector<const Colour*> lines(static_cast<std::size_t>(tileSize));
    for (int r = cells.cellRows() - 1; r >= 0; --r) {
        for (int py = 0; py < tileSize; ++py)
            lines[static_cast<std::size_t>(py)] = picture.row(r * tileSize + py);
        cells.addCellRow(r, lines.data());
    }
    return cells.build(
        controls.strip, controls.matrix, controls.map, controls.label, 0, mirror, controls.gauge);
}

struct Built {
    PlaneBuild plane;
    std::vector<std::int32_t> entries;
    Surface strip;
    BuildWork work; // of this build alone
};

Built build(const Surface& picture, int tileSize, bool mirror, bool fromRows)
{
    testing::BuildControls controls;
    const BuildWork before = buildWork();
    const PlaneBuild built = fromRows ? buildFromCellRows(picture, tileSize, mirror, controls)
                                      : controls.buildWhole(picture, tileSize, mirror);
    const BuildWork after = buildWork();
    return Built { built, controls.map ? controls.map->entries : std::vector<std::int32_t> {}, controls.strip.surface(),
        BuildWork { after.probes - before.probes, after.comparisons - before.comparisons } };
}

// A plane of `cols` × `rows` cells drawn from `pool` members of the family
// made against this process's keys, each in a random orientation: cells
// that repeat, mirror images of stored tiles, and new tiles all share hashes
// with many others.
template <int Size> Surface repeatedMembers(std::mt19937& rng, int pool, int cols, int rows)
{
    const CollidingFamily<Size> family(detail::TileHashKeys.data());
    std::vector<testing::Tile> tiles;
    for (int m = 0; m < pool; ++m)
        tiles.push_back(family.member(static_cast<std::uint64_t>(m)));
    return testing::tiledPlane(rng, tiles, Size, cols, rows, 3);
}

struct Case {
    const char* name;
    int tileSize;
    Surface (*plane)(std::mt19937&);
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class CollidingPlanes : public ::testing::TestWithParam<Case> { };

TEST_P(CollidingPlanes, SameEntriesIndicesStripsAndCountsAsTheDirectSearch)
{
    const Case& c = GetParam();
    std::mt19937 rng(static_cast<unsigned>(c.tileSize));
    const Surface picture = c.plane(rng);
    std::vector<VectorLevel> levels { VectorLevel::Portable };
    if (vectorLevelAvailable(VectorLevel::Avx2))
        levels.push_back(VectorLevel::Avx2);
    for (const bool mirror : { true, false }) {
        const auto expected = reference::buildPlane(picture, c.tileSize, mirror);
        for (const VectorLevel level : levels)
            for (const bool fromRows : { false, true }) {
                const std::string how = std::string(mirror ? "flipping" : "no flipping")
                    + (level == VectorLevel::Avx2 ? ", AVX2" : ", portable")
                    + (fromRows ? ", from cell rows" : ", from the plane");
                chooseVectorLevel(level);
                const Built built = build(picture, c.tileSize, mirror, fromRows);
                resetVectorLevel();
                EXPECT_EQ(built.plane.count, expected.count) << how;
                EXPECT_EQ(built.entries, expected.entries) << how;
                EXPECT_TRUE(built.strip == expected.strip) << how;
            }
    }
}

INSTANTIATE_TEST_SUITE_P(Families, CollidingPlanes,
    ::testing::Values(
        // Every cell a new member, past the strip's 2046 tiles.
        Case { "distinct_8", 8,
            [](std::mt19937&) { return testing::collidingPlane<8>(detail::TileHashKeys.data(), 512, 2600); } },
        Case { "repeated_8", 8, [](std::mt19937& rng) { return repeatedMembers<8>(rng, 300, 40, 30); } },
        Case { "repeated_16", 16, [](std::mt19937& rng) { return repeatedMembers<16>(rng, 150, 24, 20); } },
        Case { "repeated_32", 32, [](std::mt19937& rng) { return repeatedMembers<32>(rng, 60, 12, 10); } }),
    [](const auto& info) { return std::string(info.param.name); });

// The work of building n cells of one hash, 2048 pixels wide at 8 pixels,
// against that of n distinct cells of ordinary pixels, counted rather than
// timed. A search through the cells of one hash would compare each cell
// with all those before it: n² / 2 comparisons.
TEST(CollidingPlanes, WorkGrowsWithTheCellsNotTheirSquare)
{
    BuildWork previous;
    for (const int cells : { 4096, 16384 }) {
        const Surface colliding = testing::collidingPlane<8>(detail::TileHashKeys.data(), 2048, cells);
        const Surface control = testing::distinctPlane(2048, cells / 256 * 8, 8);
        const double logCells = std::log2(cells);
        for (const bool fromRows : { false, true }) {
            const BuildWork work = build(colliding, 8, true, fromRows).work;
            const BuildWork normal = build(control, 8, true, fromRows).work;
            const std::string what = std::to_string(cells) + (fromRows ? " cells from rows" : " cells");
            // The classes of one hash, then the tiles of one hash, each
            // found in order of their pixels.
            EXPECT_LT(static_cast<double>(work.comparisons), 8.0 * cells * logCells) << what;
            EXPECT_LT(work.probes, 4 * normal.probes + 4u * cells) << what;
            if (!fromRows && previous.comparisons > 0) {
                // Four times the cells: about four times the work, not 16.
                EXPECT_LT(work.comparisons, 6 * previous.comparisons) << what;
            }
            if (!fromRows)
                previous = work;
            std::cout << what << ": " << work.comparisons << " comparisons, " << work.probes
                      << " probes; distinct cells: " << normal.comparisons << ", " << normal.probes << "\n";
        }
    }
}

} // namespace
} // namespace quilbrix
