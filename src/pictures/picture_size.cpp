#include "pictures/picture_size.h"

#include "base/error.h"

#include <string>

namespace quilbrix {

void checkPictureSize(std::int64_t width, std::int64_t height)
{
    if (width > MaxPictureSide || height > MaxPictureSide)
        throw Error("Image trop grande : " + std::to_string(width) + " x " + std::to_string(height)
            + " pixels (" + std::to_string(MaxPictureSide) + " x " + std::to_string(MaxPictureSide)
            + " au plus)");
}

} // namespace quilbrix
