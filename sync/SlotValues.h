#pragma once
// How the sync engine converts between a slot's plain parameter value and the amplifier's value:
// values from the amplifier reduced to what the slot can hold, values to the amplifier lifted onto
// its grid, the display step that decides whether two values look the same, and the type codes
// that the four type slots select. Pure functions; any thread.

#include "thr/Answers.h"
#include "thr/Slots.h"

#include <cstdint>
#include <optional>

namespace ambyc
{
/** The number a value answer or report carries: the float for the float tag, else the raw word.
    Nothing when the float is not a finite number: no setting of the amplifier holds one, so such
    an answer is as good as an undecodable one. */
std::optional<double> numberFromAmp (thr::ValueAnswer const& answer);

/** A value from the amplifier as the slot's plain value: choices rounded to the nearest integer
    (halfway to even) and kept within 0..65535, switches 1 above 0.5 else 0, levels clamped to
    0..1, decibels to -96..0. A value that is not a number counts as 0 (the lowest for decibels). */
float fromAmp (int32_t kind, double value);

/** A continuous value as it is written to the amplifier: lifted onto the amplifier's grid when float
    noise leaves it just below a grid step (1 % for levels, 0.96 dB for decibels), then clamped.
    Other kinds pass unchanged. */
float onAmpGrid (int32_t kind, float plain);

/** The step the amplifier displays for a plain value; values with equal steps look the same. */
int displayStep (int32_t kind, float plain);

/** The unit whose type a type slot (1, 17, 24, 31) selects; 0 for any other slot. */
uint32_t typeUnitOf (int slot) noexcept;

/** The type code a type slot selects with the given plain (choice) value; 0 for any other slot. */
uint32_t typeCodeOf (int slot, float plain) noexcept;

/** Position 0..3 of a typed unit (0x10C, 0x10E, 0x111, 0x114) in the engine's type table; -1 otherwise. */
int typedUnitIndex (uint32_t unit) noexcept;

/** The four typed units in table order. */
inline constexpr uint32_t typedUnits[4] { 0x10C, 0x10E, 0x111, 0x114 };

} // namespace ambyc
