/*
 * Holds the table of plug-in parameters with their choice texts, and works out which amplifier
 * address a slot has under the current types. settingOf starts from the slot's row in the table;
 * for the effect and reverb level slots it replaces the row's parameter number with one that
 * effectParam or reverbParam picks by type. Throughout, parameter number 0 means that there is no
 * such setting, and settingOf turns it into an empty result. The tables are constant and the
 * functions keep no state.
 */
#include "thr/Slots.h"

#include "thr/UnitTypes.h"

#include <algorithm>

namespace ambyc
{
// Rows are looked up by Slot value, so they must stand in the order of that enum. A parameter of 0
// marks either a slot that settingOf gives no address (preset, amp model, unit types) or a level
// whose number depends on the chosen type.
const std::array<SlotInfo, numSlots> slots {{
    { "preset",         "Preset",           kindPreset,   0,           0     },
    { "ampModel",       "Amp Model",        kindAmpModel, 0x10C,       0     },
    { "cabinet",        "Cabinet",          kindChoice,   0x13C,       0x107 },
    { "guitar",         "Guitar Volume",    kindLevel,    0xffffffffu, 0x155 },
    { "audio",          "Audio Volume",     kindLevel,    0xffffffffu, 0x14B },
    { "gain",           "Gain",             kindLevel,    0x10C,       0x58  },
    { "master",         "Master",           kindLevel,    0x10C,       0x4C  },
    { "bass",           "Bass",             kindLevel,    0x10C,       0x54  },
    { "mid",            "Mid",              kindLevel,    0x10C,       0x56  },
    { "treble",         "Treble",           kindLevel,    0x10C,       0x57  },
    { "compOn",         "Comp On",          kindToggle,   0x13C,       0x130 },
    { "compSustain",    "Comp Sustain",     kindLevel,    0x109,       0xC0  },
    { "compLevel",      "Comp Level",       kindLevel,    0x109,       0xC1  },
    { "gateOn",         "Gate On",          kindToggle,   0x13C,       0x104 },
    { "gateThreshold",  "Gate Threshold",   kindDecibels, 0x13C,       0x69  },
    { "gateDecay",      "Gate Decay",       kindLevel,    0x13C,       0x6B  },
    { "fxOn",           "Effect On",        kindToggle,   0x13C,       0x12F },
    { "fxType",         "Effect Type",      kindUnitType, 0x10E,       0     },
    { "fxMix",          "Effect Mix",       kindLevel,    0x13C,       0x110 },
    { "fxSpeed",        "Effect Speed",     kindLevel,    0x10E,       0     },
    { "fxDepth",        "Effect Depth",     kindLevel,    0x10E,       0     },
    { "fxPreDelay",     "Effect Pre Delay", kindLevel,    0x10E,       0     },
    { "fxFeedback",     "Effect Feedback",  kindLevel,    0x10E,       0     },
    { "echoOn",         "Echo On",          kindToggle,   0x13C,       0x12E },
    { "echoType",       "Echo Type",        kindUnitType, 0x111,       0     },
    { "echoMix",        "Echo Mix",         kindLevel,    0x13C,       0x113 },
    { "echoTime",       "Echo Time",        kindLevel,    0x111,       0xED  },
    { "echoFeedback",   "Echo Feedback",    kindLevel,    0x111,       0xD6  },
    { "echoBass",       "Echo Bass",        kindLevel,    0x111,       0x54  },
    { "echoTreble",     "Echo Treble",      kindLevel,    0x111,       0x57  },
    { "reverbOn",       "Reverb On",        kindToggle,   0x13C,       0x132 },
    { "reverbType",     "Reverb Type",      kindUnitType, 0x114,       0     },
    { "reverbMix",      "Reverb Mix",       kindLevel,    0x13C,       0x12A },
    { "reverbDecay",    "Reverb Decay",     kindLevel,    0x114,       0     },
    { "reverbPreDelay", "Reverb Pre Delay", kindLevel,    0x114,       0     },
    { "reverbTone",     "Reverb Tone",      kindLevel,    0x114,       0     },
}};

const std::array<const char*, 6> presetChoices { "\xe2\x80\x94", "1", "2", "3", "4", "5" };

// Reordering these texts would change which cabinet a stored or sent index means: "British 4x12"
// is 0 and "Bypass" is 16.
const std::array<const char*, 17> cabinetChoices {
    "British 4x12", "American 4x12", "Brown 4x12", "Vintage 4x12", "Fuel 4x12", "Juicy 4x12",
    "Mods 4x12", "American 2x12", "British 2x12", "British Blues", "Boutique 2x12", "Yamaha 2x12",
    "California 1x12", "American 1x12", "American 4x10", "Boutique 1x12", "Bypass"
};

namespace
{
// Parameter numbers of the modulation effect's four level slots, by effect type (0 = none).
uint32_t effectParam (int slot, unsigned effectType)
{
    // A 0 in a column says that the effect lacks that control. The Phaser row, for instance, has
    // speed and feedback but neither depth nor pre delay.
    struct Row { unsigned type; uint32_t speed, depth, preDelay, feedback; };
    static constexpr Row rows[] {
        { 0xE6, 0xE4, 0xE0, 0xE8, 0xD6 },   // Chorus
        { 0xE2, 0xE4, 0xE0, 0,    0    },   // Flanger
        { 0xD0, 0xD4, 0,    0,    0xD6 },   // Phaser
        { 0xDC, 0xD4, 0xE0, 0,    0    },   // Tremolo
    };

    for (auto const& r : rows)
        if (r.type == effectType)
            switch (slot)
            {
                case fxSpeed:    return r.speed;
                case fxDepth:    return r.depth;
                case fxPreDelay: return r.preDelay;
                case fxFeedback: return r.feedback;
                default:         return 0;
            }
    // An unknown effect type, including 0 for none given, leaves all four slots without a
    // parameter.
    return 0;
}

// Parameter numbers of the reverb's three level slots, by reverb type (0 = none).
uint32_t reverbParam (int slot, unsigned reverbType)
{
    const bool spring = reverbType == 0xF3;
    // These three types share one set of parameter numbers, while spring differs in decay and has
    // no pre delay. Any other code yields 0 for every slot.
    const bool other = reverbType == 0x100 || reverbType == 0xF9 || reverbType == 0xFE;
    if (! spring && ! other)
        return 0;

    switch (slot)
    {
        case reverbDecay:    return spring ? 0xEDu : 0x6Bu;
        case reverbPreDelay: return spring ? 0u : 0xFCu;
        case reverbTone:     return 0xF6;
        default:             return 0;
    }
}
} // namespace

// Gives an empty result for a slot out of range, for one that is not a plain parameter, and for
// one that the current types do not offer. Example: fxDepth with effect type 0xDC becomes unit
// 0x10E, parameter 0xE0, Float; with 0xD0 it is empty, because that row has depth 0.
std::optional<AmpSetting> settingOf (int slot, unsigned ampModelCode, unsigned effectType, unsigned reverbType)
{
    // An amp code without a known position does not hide the cabinet; only a position whose second
    // part is 5 or more does.
    if (slot == cabinet)
        if (const auto position = thr::ampModelPosition (ampModelCode); position && position->second >= 5)
            return std::nullopt;   // Bass, Aco and Flat amps have no cabinet

    // Must come before the table access below, which does no bounds check of its own.
    if (slot < 0 || slot >= numSlots)
        return std::nullopt;

    auto const& record = slots[(size_t) slot];
    // Relies on the numeric order of SlotKind: preset, amp model and unit type are 0 to 2, below
    // kindChoice, and have no parameter address. A new kind that has one must be numbered above
    // them.
    if (record.kind < kindChoice)
        return std::nullopt;

    // Levels and decibels both fall through to Float.
    const auto kind = record.kind == kindToggle ? AmpSetting::Bool
                    : record.kind == kindChoice ? AmpSetting::Enum
                                                : AmpSetting::Float;

    auto param = record.param;
    // The range tests depend on the four effect level slots, and likewise the three reverb ones,
    // being neighbours in the Slot enum. A slot inserted among them would lose its own table
    // parameter.
    if (slot >= fxSpeed && slot <= fxFeedback)
        param = effectParam (slot, effectType);
    else if (slot >= reverbDecay && slot <= reverbTone)
        param = reverbParam (slot, reverbType);

    // Catches controls that the type lacks, such as reverbPreDelay with the spring type 0xF3.
    if (param == 0)
        return std::nullopt;
    return AmpSetting { record.unit, param, kind };
}

} // namespace ambyc
