#include "pictures/file_source.h"

#include <algorithm>
#include <cassert>
#include <cstring>

namespace quilbrix {

FileSource memorySource(const std::uint8_t* data, std::size_t size)
{
    assert(data != nullptr || size == 0);
    return [data, size](std::uint64_t offset, std::uint8_t* into, std::size_t count) -> std::size_t {
        if (offset >= size || count == 0)
            return 0;
        const std::size_t n = std::min<std::size_t>(count, static_cast<std::size_t>(size - offset));
        std::memcpy(into, data + offset, n);
        return n;
    };
}

} // namespace quilbrix
