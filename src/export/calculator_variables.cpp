#include "export/calculator_file.h"

#include "base/error.h"
#include "export/c_source.h"

namespace quilbrix {

namespace {

bool letter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool digit(char c)
{
    return c >= '0' && c <= '9';
}

char lower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

std::string calculatorFileName(const std::string& baseName, CalculatorModel model)
{
    const char* extension = model == CalculatorModel::Ti89 ? ".89g"
        : model == CalculatorModel::Ti92Plus               ? ".9xg"
                                                           : ".v2g";
    return cIdentifier(baseName) + extension;
}

std::array<std::string, 4> calculatorVariableNames(const std::string& baseName)
{
    std::string stem;
    for (const char c : baseName)
        if (letter(c) || digit(c) || c == '_')
            stem += lower(c);
    if (stem.empty() || !letter(stem[0]))
        stem = "q" + stem;
    stem = stem.substr(0, 6);
    return { stem + "m1", stem + "m2", stem + "t1", stem + "t2" };
}

std::string checkedCalculatorFolder(const std::string& folder)
{
    bool valid = !folder.empty() && folder.size() <= 8 && letter(folder[0]);
    for (const char c : folder)
        valid = valid && (letter(c) || digit(c) || c == '_');
    if (!valid)
        throw Error("Le dossier de calculatrice « " + folder
            + " » doit avoir de 1 à 8 lettres, chiffres ou soulignés, en commençant par une lettre");
    std::string name;
    for (const char c : folder)
        name += lower(c);
    return name;
}

std::vector<std::uint8_t> otherVariableData(const std::vector<std::uint8_t>& payload, const std::string& tag)
{
    const std::size_t following = payload.size() + tag.size() + 3;
    std::vector<std::uint8_t> data;
    data.reserve(following + 2);
    data.push_back(static_cast<std::uint8_t>(following >> 8));
    data.push_back(static_cast<std::uint8_t>(following & 0xFF));
    data.insert(data.end(), payload.begin(), payload.end());
    data.push_back(0);
    data.insert(data.end(), tag.begin(), tag.end());
    data.push_back(0);
    data.push_back(0xF8);
    return data;
}

} // namespace quilbrix
