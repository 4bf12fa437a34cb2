#pragma once

#include <cassert>
#include <string>

namespace quilbrix {

// How messages name the planes, inside a sentence: "Il n'y a pas de carte
// pour le plan de sprites", "le plan complet lu par --full"...
inline constexpr const char* SpritePlaneName = "le plan de sprites";
inline constexpr const char* BackgroundPlaneName = "l'arrière-plan";
inline constexpr const char* FullPlaneName = "le plan complet";

// A plane's name opening a sentence: "Le plan de sprites", "L'arrière-plan".
inline std::string sentenceStart(const char* planeName)
{
    std::string text(planeName);
    assert(!text.empty() && text[0] >= 'a' && text[0] <= 'z');
    text[0] = static_cast<char>(text[0] - 'a' + 'A');
    return text;
}

} // namespace quilbrix
