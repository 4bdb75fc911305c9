#pragma once
// The 36 plug-in parameters: ids, names, kinds and the amplifier address of each. The central
// vocabulary of the program; pure tables and functions, usable from any thread.

#include <array>
#include <cstdint>
#include <optional>

namespace ambyc
{
enum Slot : int
{
    preset, ampModel, cabinet, guitar, audio, gain, master, bass, mid, treble,
    compOn, compSustain, compLevel, gateOn, gateThreshold, gateDecay,
    fxOn, fxType, fxMix, fxSpeed, fxDepth, fxPreDelay, fxFeedback,
    echoOn, echoType, echoMix, echoTime, echoFeedback, echoBass, echoTreble,
    reverbOn, reverbType, reverbMix, reverbDecay, reverbPreDelay, reverbTone,
    numSlots
};

enum SlotKind : int32_t
{
    kindPreset   = 0,
    kindAmpModel = 1,
    kindUnitType = 2,
    kindChoice   = 3,
    kindToggle   = 4,
    kindLevel    = 5,
    kindDecibels = 6,
};

struct SlotInfo
{
    const char* id;
    const char* name;
    int32_t kind;
    uint32_t unit;
    uint32_t param;
};

extern const std::array<SlotInfo, numSlots> slots;

/** The six preset choice texts: an em dash, then "1" to "5". */
extern const std::array<const char*, 6> presetChoices;
/** The 17 cabinet choice texts; the index is the value written to the amplifier. */
extern const std::array<const char*, 17> cabinetChoices;

} // namespace ambyc

/** The amplifier address of a slot's value under the current types. */
struct AmpSetting
{
    enum Kind : int { Float = 0, Bool = 1, Enum = 2 };

    uint32_t unit = 0;
    uint32_t param = 0;
    Kind kind = Float;

    bool operator== (AmpSetting const& o) const noexcept { return unit == o.unit && param == o.param && kind == o.kind; }
    bool operator!= (AmpSetting const& o) const noexcept { return ! (*this == o); }
};

namespace ambyc
{
/** The address of a slot's value under the given amp model, effect type and reverb type codes. */
std::optional<AmpSetting> settingOf (int slot, unsigned ampModel, unsigned effectType, unsigned reverbType);
}
