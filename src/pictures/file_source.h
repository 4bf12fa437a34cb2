#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace quilbrix {

// Reads up to `count` bytes of a file from `offset` into `into` and returns
// how many it read, fewer only where the file ends. The picture readers
// read their files through it, a part at a time.
using FileSource = std::function<std::size_t(std::uint64_t offset, std::uint8_t* into, std::size_t count)>;

// A FileSource over the `size` bytes at `data`, a file held in memory,
// which must outlive it. `data` may be null only when `size` is 0.
FileSource memorySource(const std::uint8_t* data, std::size_t size);

} // namespace quilbrix
