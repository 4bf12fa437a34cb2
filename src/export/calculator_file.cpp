#include "export/calculator_file.h"

#include "base/error.h"
#include "base/input_file.h"
#include "base/paths.h"
#include "export/c_source.h"

// The library's headers are C and use C's `restrict`, which C++ spells
// otherwise.
#define restrict __restrict
#include <tifiles.h>
#undef restrict

#include <cstring>
#include <mutex>
#include <random>

namespace quilbrix {

namespace {

CalcModel modelOf(CalculatorModel model)
{
    switch (model) {
    case CalculatorModel::Ti89: return CALC_TI89;
    case CalculatorModel::Ti92Plus: return CALC_TI92P;
    case CalculatorModel::Voyage200: break;
    }
    return CALC_V200;
}

// Third-party data, as the variable table names it.
constexpr std::uint8_t OtherDataType = 0x1C;

void initialiseLibrary()
{
    static std::once_flag once;
    std::call_once(once, [] { tifiles_library_init(); });
}

} // namespace

std::vector<std::uint8_t> calculatorGroupFile(
    const SavedLevel& level, const std::string& baseName, CalculatorModel model, const std::string& folder)
{
    const std::string calculatorFolder = checkedCalculatorFolder(folder);
    const std::array<std::string, 4> names = calculatorVariableNames(baseName);
    const struct {
        const std::vector<std::uint8_t>& bytes;
        const std::filesystem::path& file;
        const char* tag;
    } files[] = {
        { level.sprite.map, level.sprite.mapFile, MapVariableTag },
        { level.background.map, level.background.mapFile, MapVariableTag },
        { level.sprite.tiles, level.sprite.tileFile, TileVariableTag },
        { level.background.tiles, level.background.tileFile, TileVariableTag },
    };
    for (const auto& file : files)
        if (file.bytes.size() > MostVariableBytes)
            throw Error("Le fichier « " + utf8Text(file.file) + " » fait " + std::to_string(file.bytes.size())
                + " octets : une variable de calculatrice en porte " + std::to_string(MostVariableBytes)
                + " au plus");

    initialiseLibrary();
    FileContent* content = tifiles_content_create_regular(modelOf(model));
    if (!content)
        throw std::bad_alloc();
    struct Release {
        FileContent* content;
        ~Release() { tifiles_content_delete_regular(content); }
    } release { content };
    // A comment of our own: the library's default carries the date, and the
    // same level must give the same bytes.
    std::strncpy(content->comment, "Niveau Quilbrix", sizeof content->comment - 1);
    std::strncpy(content->default_folder, calculatorFolder.c_str(), sizeof content->default_folder - 1);
    for (std::size_t i = 0; i < 4; ++i) {
        const std::vector<std::uint8_t> data = otherVariableData(files[i].bytes, files[i].tag);
        auto* copy = static_cast<std::uint8_t*>(tifiles_ve_alloc_data(data.size()));
        if (!copy)
            throw std::bad_alloc();
        std::memcpy(copy, data.data(), data.size());
        VarEntry* entry = tifiles_ve_create_with_data2(static_cast<std::uint32_t>(data.size()), copy);
        if (!entry)
            throw std::bad_alloc();
        std::strncpy(entry->folder, calculatorFolder.c_str(), sizeof entry->folder - 1);
        std::strncpy(entry->name, names[i].c_str(), sizeof entry->name - 1);
        entry->type = OtherDataType;
        tifiles_content_add_entry(content, entry);
    }

    // The library writes to a file name: a private one, read back at once,
    // so that the caller writes the bytes where it wants, whole or not at
    // all.
    const std::filesystem::path scratch = std::filesystem::temp_directory_path()
        / ("quilbrix-calc-" + std::to_string(std::random_device {}()) + calculatorFileName(baseName, model));
    const int failed = tifiles_file_write_regular(utf8Text(scratch).c_str(), content, nullptr);
    std::vector<std::uint8_t> bytes;
    if (!failed) {
        const InputFile written(scratch);
        bytes = written.read(0, static_cast<std::size_t>(written.size()));
    }
    std::error_code ignored;
    std::filesystem::remove(scratch, ignored);
    if (failed || bytes.empty())
        throw Error("Impossible de préparer le fichier de calculatrice " + calculatorFileName(baseName, model)
            + " (erreur " + std::to_string(failed) + " de libtifiles)");
    return bytes;
}

} // namespace quilbrix
