#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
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

// The message a broken fixture must give: its ".err" file's text without
// the line end; empty when there is none.
inline std::string fixtureMessage(const std::filesystem::path& errFile)
{
    std::ifstream in(errFile, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

} // namespace quilbrix::testing
