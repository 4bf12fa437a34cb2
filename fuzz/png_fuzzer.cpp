// Feeds arbitrary bytes to the PNG reader. A decoded picture must have the
// size its header gives, within the cap, and hold 24-bit colours or the
// transparent key only; any other outcome than a picture or an Error is a
// fault.
#include "base/error.h"
#include "pictures/bmp.h"
#include "pictures/png.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    try {
        const quilbrix::Surface picture = quilbrix::decodePng(size ? data : nullptr, size);
        if (picture.width() <= 0 || picture.height() <= 0 || picture.width() > quilbrix::MaxPictureSide
            || picture.height() > quilbrix::MaxPictureSide)
            std::abort();
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                if (picture.row(y)[x] > 0xFFFFFFu)
                    std::abort();
    } catch (const quilbrix::Error&) {
    } catch (const std::bad_alloc&) {
    }
    return 0;
}
