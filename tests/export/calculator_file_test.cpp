// Calculator variable files of a level: a small level's TI-89 group file
// against its bytes worked out from the published file format, every model's
// file read back with libtifiles (TiLP's file library, where the system has
// it) and by the test itself, each variable's sum counted from the file's
// bytes (libtifiles takes a wrong one), and the variable names and folders.
#include "level_files.h"

#include "base/error.h"
#include "export/calculator_file.h"

#include <gtest/gtest.h>

#ifdef QUILBRIX_TEST_WITH_TIFILES
// The library's headers are C and use C's `restrict`.
#define restrict __restrict
#include <tifiles.h>
#undef restrict
#endif

#include <cstring>
#include <fstream>
#include <string>

namespace quilbrix {
namespace {

using testing::Bytes;

// Two planes of one 8-pixel cell each: the sprite plane's tile has one row
// drawn (Black, DarkGrey, LightGrey, White, White, Black, Black, White),
// the background's cell is its one tile mirrored left-right.
SavedLevel tinyLevel()
{
    SavedLevel level;
    level.tileSize = 8;
    level.sprite.map = { 0x00, 0x00 };
    level.sprite.tiles = Bytes(32, 0);
    level.sprite.tiles[0] = 0x00;
    level.sprite.tiles[1] = 0xC6;
    level.sprite.tiles[2] = 0x00;
    level.sprite.tiles[3] = 0xA6;
    level.background.map = { 0x00, 0x08 };
    level.background.tiles = Bytes(32, 0);
    level.background.tiles[31] = 0x01;
    level.sprite.tileCount = level.background.tileCount = 1;
    return level;
}

void put(Bytes& out, const std::string& text, std::size_t width)
{
    for (std::size_t i = 0; i < width; ++i)
        out.push_back(i < text.size() ? static_cast<std::uint8_t>(text[i]) : 0);
}

void putLe(Bytes& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// The TI-89 group file, as the format describes it: the signature
// "**TI89**", 01 00, the default folder (8 bytes), a comment (40 bytes),
// the number of table entries (2 bytes, low first), the table (16 bytes an
// entry: the data's offset (4), the name (8), the type, the attribute, 2
// bytes: for a folder its number of variables), the file's size (4), A5 5A,
// then each variable: 4 zero bytes, its data, and the 16-bit sum of its data
// bytes, low byte first. A variable of third-party data (type 0x1C) holds
// the length of what follows (2 bytes, high first), the file's bytes, then
// 00, its tag, 00 and F8.
Bytes workedGroupFile()
{
    const SavedLevel level = tinyLevel();
    const struct {
        const char* name;
        Bytes payload;
        const char* tag;
    } variables[] = {
        { "lvm1", level.sprite.map, "qmap" },
        { "lvm2", level.background.map, "qmap" },
        { "lvt1", level.sprite.tiles, "qtil" },
        { "lvt2", level.background.tiles, "qtil" },
    };
    std::vector<Bytes> data;
    for (const auto& v : variables) {
        Bytes d;
        const std::size_t following = v.payload.size() + 4 + 3;
        d.push_back(static_cast<std::uint8_t>(following >> 8));
        d.push_back(static_cast<std::uint8_t>(following));
        d.insert(d.end(), v.payload.begin(), v.payload.end());
        d.push_back(0);
        put(d, v.tag, 4);
        d.push_back(0);
        d.push_back(0xF8);
        data.push_back(d);
    }
    Bytes file;
    put(file, "**TI89**", 8);
    file.push_back(0x01);
    file.push_back(0x00);
    put(file, "main", 8);
    put(file, "Niveau Quilbrix", 40);
    putLe(file, 5, 2); // a folder and four variables
    std::uint32_t offset = 0x3C + 5 * 16 + 6;
    putLe(file, offset, 4);
    put(file, "main", 8);
    file.push_back(0x1F); // a folder
    file.push_back(0x00);
    putLe(file, 4, 2);
    for (std::size_t i = 0; i < 4; ++i) {
        putLe(file, offset, 4);
        put(file, variables[i].name, 8);
        file.push_back(0x1C);
        file.push_back(0x00);
        putLe(file, 0, 2);
        offset += static_cast<std::uint32_t>(4 + data[i].size() + 2);
    }
    putLe(file, offset, 4);
    file.push_back(0xA5);
    file.push_back(0x5A);
    for (const Bytes& d : data) {
        putLe(file, 0, 4);
        file.insert(file.end(), d.begin(), d.end());
        std::uint32_t sum = 0;
        for (const std::uint8_t b : d)
            sum += b;
        putLe(file, sum & 0xFFFF, 2);
    }
    return file;
}

TEST(CalculatorFile, Ti89GroupFileIsTheWorkedBytes)
{
    const Bytes file = calculatorGroupFile(tinyLevel(), "Lv", CalculatorModel::Ti89, "main");
    EXPECT_EQ(file, workedGroupFile());
    // The same inputs, the same bytes: no date anywhere.
    EXPECT_EQ(calculatorGroupFile(tinyLevel(), "Lv", CalculatorModel::Ti89, "main"), file);
}

#ifdef QUILBRIX_TEST_WITH_TIFILES
// Every model's file read back by libtifiles: the four variables, their
// names, folder, type and contents.
TEST(CalculatorFile, EveryModelReadsBackWithLibtifiles)
{
    const SavedLevel level = tinyLevel();
    const testing::TempFolder folder;
    const struct {
        CalculatorModel model;
        CalcModel theirs;
        const char* extension;
    } models[]
        = { { CalculatorModel::Ti89, CALC_TI89, ".89g" }, { CalculatorModel::Ti92Plus, CALC_TI92P, ".9xg" },
              { CalculatorModel::Voyage200, CALC_V200, ".v2g" } };
    for (const auto& m : models) {
        EXPECT_EQ(calculatorFileName("Lv", m.model), std::string("Lv") + m.extension);
        const Bytes bytes = calculatorGroupFile(level, "Lv", m.model, "Jeux");
        const std::filesystem::path path = folder.path() / calculatorFileName("Lv", m.model);
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        FileContent* content = tifiles_content_create_regular(m.theirs);
        ASSERT_EQ(tifiles_file_read_regular(path.string().c_str(), content), 0);
        ASSERT_EQ(content->num_entries, 4u);
        const Bytes* payloads[]
            = { &level.sprite.map, &level.background.map, &level.sprite.tiles, &level.background.tiles };
        const auto names = calculatorVariableNames("Lv");
        for (unsigned i = 0; i < 4; ++i) {
            const VarEntry* entry = content->entries[i];
            EXPECT_STREQ(entry->name, names[i].c_str());
            EXPECT_STREQ(entry->folder, "jeux");
            EXPECT_EQ(entry->type, 0x1C);
            const Bytes data(entry->data, entry->data + entry->size);
            EXPECT_EQ(data, otherVariableData(*payloads[i], i < 2 ? MapVariableTag : TileVariableTag));
        }
        tifiles_content_delete_regular(content);
    }
}
#endif

// The tiny level with a background of ten tiles of high bytes: their
// variable's bytes add up past 65535, so that its stored sum is the low 16
// bits of the total, not the total.
SavedLevel heavyLevel()
{
    SavedLevel level = tinyLevel();
    level.background.tiles.clear();
    for (int i = 0; i < 10 * 32; ++i)
        level.background.tiles.push_back(static_cast<std::uint8_t>(0xF0 + i % 16));
    level.background.tileCount = 10;
    return level;
}

std::uint32_t littleEndian(const Bytes& bytes, std::size_t at, int count)
{
    std::uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i)
        value = (value << 8) | bytes.at(at + static_cast<std::size_t>(i));
    return value;
}

// One variable of a group file as the file's own table places it.
struct StoredVariable {
    std::string name;
    std::size_t start = 0; // the offset the table gives
    std::size_t end = 0; // where its checksum starts
};

// The variables of a TI-89 / TI-92 Plus / Voyage 200 group file, read from
// its bytes by the published layout alone: a 60-byte header whose last two
// bytes count the table's 16-byte entries, each entry the offset of its
// data (4 bytes), the name (8), the type (1Fh for a folder, whose entry
// gives the offset of its first variable), the attribute and 2 bytes; then
// the file's size (4 bytes) and A5 5A. The variables' parts follow back to
// back in the table's order, each its data then a 2-byte checksum, so that
// one part ends where the next begins, and the last where the file ends.
std::vector<StoredVariable> storedVariables(const Bytes& file)
{
    std::vector<StoredVariable> variables;
    const std::size_t entries = littleEndian(file, 58, 2);
    const std::size_t tableEnd = 60 + 16 * entries;
    EXPECT_EQ(littleEndian(file, tableEnd, 4), file.size());
    EXPECT_EQ(file.at(tableEnd + 4), 0xA5);
    EXPECT_EQ(file.at(tableEnd + 5), 0x5A);
    for (std::size_t i = 0; i < entries; ++i) {
        const std::size_t entry = 60 + 16 * i;
        if (file.at(entry + 12) == 0x1F)
            continue;
        StoredVariable variable;
        variable.start = littleEndian(file, entry, 4);
        for (std::size_t k = 0; k < 8 && file.at(entry + 4 + k) != 0; ++k)
            variable.name += static_cast<char>(file[entry + 4 + k]);
        variables.push_back(variable);
    }
    for (std::size_t i = 0; i < variables.size(); ++i)
        variables[i].end = (i + 1 < variables.size() ? variables[i + 1].start : file.size()) - 2;
    return variables;
}

// Each variable's stored checksum against the lower 16 bits of the sum of
// its part's bytes (the four bytes before the data included, as the format
// says), counted here from the file's bytes and its table alone; and each
// variable's data, found so, is the level file it was made from.
TEST(CalculatorFile, EveryModelsVariablesCarryTheSumOfTheirBytes)
{
    const struct {
        const char* name;
        SavedLevel level;
    } levels[] = { { "tiny", tinyLevel() }, { "heavy", heavyLevel() } };
    for (const auto& l : levels)
        for (const CalculatorModel model :
            { CalculatorModel::Ti89, CalculatorModel::Ti92Plus, CalculatorModel::Voyage200 }) {
            SCOPED_TRACE(l.name + std::string(" ") + calculatorFileName("Lv", model));
            const Bytes file = calculatorGroupFile(l.level, "Lv", model, "main");
            const std::vector<StoredVariable> variables = storedVariables(file);
            ASSERT_EQ(variables.size(), 4u);
            const Bytes* levelFiles[] = { &l.level.sprite.map, &l.level.background.map, &l.level.sprite.tiles,
                &l.level.background.tiles };
            bool wrapped = false;
            for (std::size_t i = 0; i < 4; ++i) {
                const StoredVariable& v = variables[i];
                SCOPED_TRACE(v.name);
                ASSERT_LT(v.start + 6, v.end);
                ASSERT_LE(v.end + 2, file.size());
                std::uint16_t sum = 0;
                std::uint64_t total = 0;
                for (std::size_t at = v.start; at < v.end; ++at) {
                    sum = static_cast<std::uint16_t>(sum + file[at]);
                    total += file[at];
                }
                wrapped = wrapped || total > 0xFFFF;
                EXPECT_EQ(littleEndian(file, v.end, 2), sum);
                // The data: after the four zero bytes, the length of what
                // follows (high byte first), the level file's bytes, then
                // 00, the tag, 00 and F8.
                EXPECT_EQ(littleEndian(file, v.start, 4), 0u);
                const std::size_t length = std::size_t { file.at(v.start + 4) } << 8 | file.at(v.start + 5);
                EXPECT_EQ(v.start + 6 + length, v.end);
                const auto payload = file.begin() + static_cast<std::ptrdiff_t>(v.start + 6);
                EXPECT_EQ(Bytes(payload, payload + static_cast<std::ptrdiff_t>(levelFiles[i]->size())),
                    *levelFiles[i]);
                EXPECT_EQ(file.at(v.end - 1), 0xF8);
            }
            EXPECT_EQ(wrapped, std::string(l.name) == "heavy");
        }
}

TEST(CalculatorFile, NamesAndFolders)
{
    EXPECT_EQ(calculatorVariableNames("Demo"),
        (std::array<std::string, 4> { "demom1", "demom2", "demot1", "demot2" }));
    EXPECT_EQ(calculatorVariableNames("Niveau7"),
        (std::array<std::string, 4> { "niveaum1", "niveaum2", "niveaut1", "niveaut2" }));
    EXPECT_EQ(calculatorVariableNames("7 vies"),
        (std::array<std::string, 4> { "q7viesm1", "q7viesm2", "q7viest1", "q7viest2" }));
    EXPECT_EQ(calculatorVariableNames("").front(), "qm1");
    EXPECT_EQ(checkedCalculatorFolder("Main"), "main");
    for (const char* bad : { "", "1abc", "neuf_lett", "a-b" })
        EXPECT_THROW(checkedCalculatorFolder(bad), Error) << bad;
}

TEST(CalculatorFile, AFileTooLargeForAVariableIsRefusedByName)
{
    SavedLevel level = tinyLevel();
    level.background.tiles = Bytes(511 * 256, 0);
    level.background.tileFile = "Grand2.bin";
    try {
        calculatorGroupFile(level, "Grand", CalculatorModel::Ti89, "main");
        ADD_FAILURE() << "written";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(),
            "Le fichier « Grand2.bin » fait 130816 octets : une variable de calculatrice en porte 65000 au "
            "plus");
    }
}

} // namespace
} // namespace quilbrix
