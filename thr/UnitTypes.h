#pragma once
// Type codes of the amplifier's units: the 24 amp models and the effect, echo and reverb types.

#include <array>
#include <cstdint>
#include <optional>
#include <utility>

namespace thr
{
struct UnitType
{
    uint32_t code;
    const char* name;
};

/** Amp-unit type codes, rows = character (Clean … Flat), columns = family (Modern, Boutique, Classic). */
extern const std::array<std::array<uint32_t, 3>, 8> ampModels;
extern const std::array<const char*, 3> ampFamilyNames;
extern const std::array<const char*, 8> ampCharacterNames;

extern const std::array<UnitType, 4> effectTypes;   // unit 0x10E
extern const std::array<UnitType, 2> echoTypes;     // unit 0x111
extern const std::array<UnitType, 4> reverbTypes;   // unit 0x114

inline constexpr int numAmpModels = 24;

/** {column, row} of an amp-unit type code, or nothing for any other code. */
std::optional<std::pair<int, int>> ampModelPosition (unsigned code);

/** The amp-unit type code of an amp-model choice index (column × 8 + row), clamped to 0..23. */
uint32_t ampModelCode (int choiceIndex) noexcept;

/** The choice index of an amp-unit type code, or nothing. */
std::optional<int> ampModelIndex (unsigned code);

/** The text of an amp-model choice index, e.g. "Boutique Crunch". */
const char* ampModelFamily (int choiceIndex) noexcept;
const char* ampModelCharacter (int choiceIndex) noexcept;

} // namespace thr
