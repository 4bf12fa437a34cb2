#pragma once

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace quilbrix::testing {

// The names, without their extension and sorted, of the files of the
// fixture folder `folder` that end in `extension` (".bmp"): one test
// case each.
inline std::vector<std::string> fixtureNames(const std::filesystem::path& folder, const std::string& extension)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().extension() == extension)
            names.push_back(entry.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace quilbrix::testing
