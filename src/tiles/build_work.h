#pragma once

#include <cstdint>

namespace quilbrix {

// The work of the build on this thread so far: slots of its hash tables
// probed, and comparisons of a cell's pixels with those of a class or a
// tile. Tests read it to show that the work grows with the cells, whatever
// their pixels; the build never reads it.
struct BuildWork {
    std::uint64_t probes = 0;
    std::uint64_t comparisons = 0;
};

namespace detail {

inline thread_local BuildWork buildWork;

inline void countWork(const BuildWork& work)
{
    buildWork.probes += work.probes;
    buildWork.comparisons += work.comparisons;
}

} // namespace detail

} // namespace quilbrix
