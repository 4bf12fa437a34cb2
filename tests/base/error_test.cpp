#include "base/error.h"

#include <gtest/gtest.h>

namespace quilbrix {
namespace {

// The error display's full stop: added after any character whose code is
// above '.' (0x2E), whatever its length in UTF-8.
TEST(WithFullStop, AddsAStopAfterCodesAboveTheFullStop)
{
    const struct {
        const char* message;
        const char* shown;
    } cases[] = {
        { "Image bitmap incorrecte", "Image bitmap incorrecte." },
        { "inconnue (.txt)", "inconnue (.txt)" }, // ')' 0x29
        { "Fin.", "Fin." }, { "a-", "a-" }, // 0x2D
        { "dossier/", "dossier/." }, // 0x2F
        { "fichier 2", "fichier 2." }, { "a ", "a " }, { "a:", "a:." }, // 0x3A
        { "", "" }, { "arrière", "arrière." }, // last letter plain ASCII
        { "modifié", "modifié." }, // two-byte last character
        { "le fichier « a »", "le fichier « a »." }, // the closing guillemet, U+00BB
        { "tuiles…", "tuiles…." }, // three bytes, U+2026
        { "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80." }, // four bytes, U+1F600
        { "\x7F", "\x7F." }, { "!", "!" }, // 0x21
    };
    for (const auto& c : cases)
        EXPECT_EQ(withFullStop(c.message), c.shown) << c.message;
}

} // namespace
} // namespace quilbrix
