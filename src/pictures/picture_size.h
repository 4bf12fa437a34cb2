#pragma once

#include <cstdint>

namespace quilbrix {

// The largest picture a plane may hold, in each direction.
inline constexpr int MaxPictureSide = 16384;

// Refuses a picture wider or taller than MaxPictureSide, whatever its file
// format, with Error "Image trop grande : W x H pixels (16384 x 16384 au
// plus)".
void checkPictureSize(std::int64_t width, std::int64_t height);

} // namespace quilbrix
