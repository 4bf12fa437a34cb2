#include "base/vector_level.h"

#include <atomic>
#include <cassert>

namespace quilbrix {

namespace {

VectorLevel bestLevel()
{
#ifdef QUILBRIX_AVX2_PATH
    if (__builtin_cpu_supports("avx2"))
        return VectorLevel::Avx2;
#endif
    return VectorLevel::Portable;
}

std::atomic<VectorLevel>& current()
{
    static std::atomic<VectorLevel> level { bestLevel() };
    return level;
}

} // namespace

VectorLevel vectorLevel()
{
    return current().load(std::memory_order_relaxed);
}

bool vectorLevelAvailable(VectorLevel level)
{
    return level == VectorLevel::Portable || bestLevel() == VectorLevel::Avx2;
}

void chooseVectorLevel(VectorLevel level)
{
    assert(vectorLevelAvailable(level));
    current().store(level, std::memory_order_relaxed);
}

void resetVectorLevel()
{
    current().store(bestLevel(), std::memory_order_relaxed);
}

} // namespace quilbrix
