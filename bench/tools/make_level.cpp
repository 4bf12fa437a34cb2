// Writes the pictures the speed figures of the README are taken on:
//   quilbrix-make-level level SIDE FOLDER
//     sprites.bmp, background.bmp and full.bmp of a SIDE × SIDE level at
//     16 pixels (300 scenery and 100 figure patterns, mirrored at random);
//   quilbrix-make-level plane SIDE TILE PATTERNS FILE
//     one SIDE × SIDE plane of PATTERNS four-grey tile patterns placed with
//     mirrors (0: every cell its own tile), as a 24-bit bitmap.
#include "bench_level.h"

#include "pictures/bmp.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

bool writeBmp(const std::string& file, const quilbrix::Surface& picture)
{
    const std::vector<std::uint8_t> bytes = quilbrix::encodeBmp24(picture);
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

} // namespace

int main(int argc, char** argv)
{
    using namespace quilbrix;
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "level" && argc == 4) {
        const bench::Level level = bench::makeLevel(std::atoi(argv[2]), 16, 300, 100, 2048);
        const std::string folder = argv[3];
        return writeBmp(folder + "/sprites.bmp", level.sprite)
                && writeBmp(folder + "/background.bmp", level.background)
                && writeBmp(folder + "/full.bmp", level.full)
            ? 0
            : 1;
    }
    if (mode == "plane" && argc == 6)
        return writeBmp(
                   argv[5], bench::tilePlane(std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]), 7))
            ? 0
            : 1;
    std::fputs("usage: quilbrix-make-level level SIDE FOLDER | plane SIDE TILE PATTERNS FILE\n", stderr);
    return 2;
}
