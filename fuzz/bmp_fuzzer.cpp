// Feeds arbitrary bytes to the bitmap reader. A decoded picture must have a
// size within the cap and hold 24-bit colours only; any other outcome than a
// picture or an Error is a fault. The header check that runs before a
// file's pixels are read must never pass a file whose headers decoding
// refuses, nor refuse one that decodes. Read a few rows at a time in any
// order, as the batch road reads it, a bitmap gives the same pixels or the
// same message.
#include "base/error.h"
#include "pictures/bmp.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// The picture decoded by BmpBands, three rows at a time from the bottom up;
// an empty surface for a run-length bitmap, which is never read by bands.
quilbrix::Surface decodeByBands(const std::uint8_t* data, std::size_t size)
{
    quilbrix::BmpBands bands(data, std::min(size, quilbrix::BmpHeaderBytes), size,
        [&](std::uint64_t offset, std::uint8_t* into, std::size_t count) -> std::size_t {
            if (offset >= size)
                return 0;
            const std::size_t n = std::min<std::size_t>(count, static_cast<std::size_t>(size - offset));
            std::copy_n(data + offset, n, into);
            return n;
        });
    if (!bands.rowsStored())
        return {};
    quilbrix::Surface picture(bands.width(), bands.height(), quilbrix::Unfilled {});
    for (int last = picture.height(); last > 0; last -= 3) {
        const int first = std::max(0, last - 3);
        bands.decode(first, last - first, picture.row(first));
    }
    return picture;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    bool headerPassed = true;
    try {
        quilbrix::checkBmpHeader(size ? data : nullptr, std::min(size, quilbrix::BmpHeaderBytes), size);
    } catch (const quilbrix::Error&) {
        headerPassed = false;
    }
    std::string byBandsMessage;
    quilbrix::Surface byBands;
    try {
        byBands = decodeByBands(size ? data : nullptr, size);
    } catch (const quilbrix::Error& error) {
        byBandsMessage = error.what();
    }
    try {
        const quilbrix::Surface picture = quilbrix::decodeBmp(size ? data : nullptr, size);
        if (!byBandsMessage.empty() || (byBands.width() != 0 && !(byBands == picture)))
            std::abort();
        if (picture.width() <= 0 || picture.height() <= 0 || picture.width() > quilbrix::MaxPictureSide
            || picture.height() > quilbrix::MaxPictureSide)
            std::abort();
        for (int y = 0; y < picture.height(); ++y) {
            const quilbrix::Colour* row = picture.row(y);
            for (int x = 0; x < picture.width(); ++x)
                if (row[x] > 0xFFFFFFu)
                    std::abort();
        }
        if (!headerPassed)
            std::abort();
    } catch (const quilbrix::Error& error) {
        // A run-length bitmap passes its header by bands and is refused by
        // its stream only.
        if (byBandsMessage != error.what() && !(byBandsMessage.empty() && byBands.width() == 0))
            std::abort();
    }
    return 0;
}
