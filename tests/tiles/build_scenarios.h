#pragma once

// The planes on which the fast build is checked against the direct search,
// and the check itself, shared by the suites that build them in different
// ways (whole, from cell rows, at each vector level).

#include "planes.h"
#include "reference_build.h"

#include "tiles/build.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace quilbrix::testing {

// A family of random planes: pools of random tiles, each plane made of one
// pool's tiles in random orientations.
struct Scenario {
    const char* name;
    int tileSize;
    int poolSize; // distinct tiles to draw cells from
    int palette; // colours per tile
    int cols, rows;
    int extra; // pixels beyond the last whole cell
    bool overflow = false; // the plane needs more tiles than the strip holds
};

inline void PrintTo(const Scenario& s, std::ostream* os)
{
    *os << s.name;
}

// The random planes of both suites. Two colours make accidental symmetries
// and repeats likely. Past the strip: tiles from slot 511 on at 32 and 2046
// on at 8 can never match again; indices of 1024 and more run into the
// flags.
inline const std::vector<Scenario> RandomPlaneScenarios = {
    { "few_tiles_8", 8, 6, 2, 12, 9, 3 },
    { "few_tiles_16", 16, 6, 2, 8, 7, 0 },
    { "few_tiles_32", 32, 5, 2, 5, 4, 17 },
    { "tiny_tiles_two_colours", 8, 40, 2, 20, 20, 0 },
    { "many_tiles_8", 8, 1500, 4, 48, 40, 5 },
    { "many_tiles_16", 16, 800, 4, 40, 30, 0 },
    { "overflow_32", 32, 700, 4, 40, 30, 0, true },
    { "overflow_8", 8, 2600, 4, 80, 60, 0, true },
};

// The name of a scenario's case, for INSTANTIATE_TEST_SUITE_P.
inline std::string scenarioName(const ::testing::TestParamInfo<Scenario>& info)
{
    return info.param.name;
}

// Calls check(picture, mirror, what) for `rounds` planes of `s`, drawn from
// `seed`, each with mirror matching on and off; `what` names the case for
// failure messages. The tiles of a pool take every symmetry in turn.
template <class Check> void forEachScenarioPlane(const Scenario& s, unsigned seed, int rounds, Check check)
{
    std::mt19937 rng(seed);
    const Symmetry kinds[]
        = { Symmetry::None, Symmetry::LeftRight, Symmetry::TopBottom, Symmetry::HalfTurn, Symmetry::All };
    for (int round = 0; round < rounds; ++round) {
        std::vector<Tile> pool;
        for (int i = 0; i < s.poolSize; ++i)
            pool.push_back(randomTile(rng, s.tileSize, s.palette, kinds[(i + round) % 5]));
        const Surface picture = tiledPlane(rng, pool, s.tileSize, s.cols, s.rows, s.extra);
        for (const bool mirror : { true, false })
            check(picture, mirror,
                std::string(s.name) + " round " + std::to_string(round)
                    + (mirror ? " flipping" : " no flipping"));
    }
}

// A plane that is no random draw, with the tile size it is built at.
struct FixedPlane {
    Surface picture;
    int tileSize;
    std::string what;
};

// Every cell distinct in every orientation, at each tile size.
inline std::vector<FixedPlane> distinctPlanes()
{
    std::vector<FixedPlane> planes;
    for (const int size : { 8, 16, 32 })
        planes.push_back({ distinctPlane(256, 160, size), size, "distinct " + std::to_string(size) });
    return planes;
}

// A plane smaller than one tile, and a blank one.
inline std::vector<FixedPlane> smallAndUniformPlanes()
{
    return { { Surface(31, 31, DarkGrey), 32, "small" }, { Surface(105, 105, White), 16, "blank" } };
}

// Fresh controls of the window's sizes, for one build of a plane.
struct BuildControls {
    PictureControl plane { 105, 105, true };
    StripControl strip { 253, 17, false };
    MatrixControl matrix { 113, 113, false };
    std::optional<Map> map;
    Label label;
    Gauge gauge;

    // BuildPlane of `picture`, loaded into the plane control, the gauge
    // from `base` on. The controls keep what a build leaves for the next.
    PlaneBuild run(Surface picture, int tileSize, bool mirror = true, int base = 0)
    {
        plane.load(std::move(picture));
        return BuildPlane(plane, strip, matrix, map, label, base, tileSize, mirror, gauge);
    }

    PlaneBuild buildWhole(const Surface& picture, int tileSize, bool mirror)
    {
        return run(picture, tileSize, mirror);
    }

    // What the build left here, and its result `built`, against the direct
    // search's: the count, its label, the map's entries and the strip.
    void expectSameAs(
        const reference::PlaneResult& expected, const PlaneBuild& built, const std::string& what)
    {
        EXPECT_EQ(built.count, expected.count) << what;
        EXPECT_EQ(label.caption, std::to_string(expected.count)) << what;
        ASSERT_TRUE(map) << what;
        EXPECT_EQ(map->entries, expected.entries) << what;
        EXPECT_TRUE(strip.surface() == expected.strip) << what;
    }
};

} // namespace quilbrix::testing
