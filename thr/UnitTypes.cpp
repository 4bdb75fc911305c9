/*
 * Holds the code tables and converts between an amp model's code, its place in the grid and its
 * choice index. The grid is stored by character, but the index runs through one family's eight
 * characters before the next family, so each conversion swaps the two directions.
 */
#include "thr/UnitTypes.h"

#include <algorithm>

namespace thr
{
// Each code occurs once, so the search from code to position has one answer. The asset names in
// ToneModel.cpp rely on this layout.
const std::array<std::array<uint32_t, 3>, 8> ampModels {{
    { 0xB2, 0xB6, 0x4A },   // Clean
    { 0xA3, 0x71, 0x88 },   // Crunch
    { 0xBB, 0xA8, 0x99 },   // Lead
    { 0x8B, 0xAF, 0x7F },   // Hi Gain
    { 0x9C, 0x84, 0x78 },   // Special
    { 0xB8, 0xAB, 0xB7 },   // Bass
    { 0x97, 0x98, 0x93 },   // Aco
    { 0xB5, 0xB4, 0x8F },   // Flat
}};

const std::array<const char*, 3> ampFamilyNames { "Modern", "Boutique", "Classic" };
const std::array<const char*, 8> ampCharacterNames { "Clean", "Crunch", "Lead", "Hi Gain", "Special", "Bass", "Aco", "Flat" };

// In these three tables the position serves as the choice index, so reordering entries changes
// what an index means.
const std::array<UnitType, 4> effectTypes {{ { 0xE6, "Chorus" }, { 0xE2, "Flanger" }, { 0xD0, "Phaser" }, { 0xDC, "Tremolo" } }};
const std::array<UnitType, 2> echoTypes {{ { 0xEB, "Tape Echo" }, { 0xF1, "Digital Delay" } }};
const std::array<UnitType, 4> reverbTypes {{ { 0xF3, "Spring" }, { 0x100, "Room" }, { 0xF9, "Plate" }, { 0xFE, "Hall" } }};

std::optional<std::pair<int, int>> ampModelPosition (unsigned code)
{
    for (int row = 0; row < 8; ++row)
        for (int column = 0; column < 3; ++column)
            if (ampModels[(size_t) row][(size_t) column] == code)
                return std::pair { column, row };
    return std::nullopt;
}

// Index 12 is row 4, column 1, hence 0x84; -5 is treated as 0 and gives 0xB2.
uint32_t ampModelCode (int choiceIndex) noexcept
{
    const auto i = std::clamp (choiceIndex, 0, numAmpModels - 1);
    return ampModels[(size_t) (i % 8)][(size_t) (i / 8)];
}

// Inverse of ampModelCode within 0..23: 0x84 gives 1 * 8 + 4 = 12.
std::optional<int> ampModelIndex (unsigned code)
{
    if (const auto position = ampModelPosition (code))
        return position->first * 8 + position->second;
    return std::nullopt;
}

const char* ampModelFamily (int choiceIndex) noexcept    { return ampFamilyNames[(size_t) (std::clamp (choiceIndex, 0, numAmpModels - 1) / 8)]; }
const char* ampModelCharacter (int choiceIndex) noexcept { return ampCharacterNames[(size_t) (std::clamp (choiceIndex, 0, numAmpModels - 1) % 8)]; }

} // namespace thr
