#include "tiles/hash_keys.h"

#include <chrono>
#include <exception>
#include <random>

namespace quilbrix {

TileHashKeyArray drawTileHashKeys()
{
    std::array<std::uint32_t, 8> seed {};
    try {
        std::random_device device;
        for (std::uint32_t& word : seed)
            word = device();
    } catch (const std::exception&) {
        // A system without a source of randomness: the clock and where this
        // process's stack lies still differ from run to run.
        const auto now = static_cast<std::uint64_t>(
            std::chrono::high_resolution_clock::now().time_since_epoch().count());
        const auto place = reinterpret_cast<std::uintptr_t>(&seed);
        seed = { static_cast<std::uint32_t>(now), static_cast<std::uint32_t>(now >> 32),
            static_cast<std::uint32_t>(place), static_cast<std::uint32_t>(static_cast<std::uint64_t>(place) >> 32) };
    }
    std::seed_seq sequence(seed.begin(), seed.end());
    std::mt19937 generator(sequence);
    TileHashKeyArray keys;
    for (std::uint32_t& key : keys)
        key = static_cast<std::uint32_t>(generator());
    return keys;
}

} // namespace quilbrix
