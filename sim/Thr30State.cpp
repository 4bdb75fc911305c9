#include "sim/Thr30State.h"

#include "thr/Requests.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace thr
{
namespace
{
//==============================================================================
// The amplifier's behaviour
//
// What the wire protocol fixes is implemented as it says. Everything it leaves open is chosen
// here, in one place:
//
// * Activation. Until the right activation code (thr::activationCode) arrives, the amplifier
//   answers only the activation request, the firmware query and the transmitter question; every
//   other request is ignored (no answer). A wrong code is refused. Unplugging forgets the
//   activation.
// * Firmware word 0x01310061 ("1.31.0a").
// * Answers are kind-1 frames. Acknowledgement [1, 4, 0]; refusal [1, 4, 0xffffffff]; "ready"
//   report [6, 4, 0]; value answer [1, 12, 0, tag, value]; type answer [1, 8, 0, type]; preset
//   name [1, L + 8, 0, L, text padded with zero bytes to whole words]; firmware [1, 4, word].
// * Refused: a unit, setting, system id or preset that does not exist (under the current types),
//   a value tag that does not match the setting's kind, an enumerated value out of its range, a
//   switch value other than 0 or 1, a write to a read-only value (system ids 0, 11, 12, the
//   guitar input), a dump of anything but the current sound (third word 0xffffffff), a malformed
//   preset upload. Unknown opcodes and malformed frames are ignored.
// * Continuous values are clamped to their range when written; NaN is refused.
// * Setting a unit to the type it already has keeps its settings; another type resets the unit's
//   settings to that type's defaults (table below). Selecting a preset (from the host or on the
//   amplifier) loads its stored sound; the volumes and the guitar input belong to no preset.
// * The settings dump: the 24-byte header, then records: the name {0, type 4, text}, one record
//   per typed unit {unit, type 5, type code} in the order 0x10C, 0x10E, 0x111, 0x114, one record
//   per setting that exists under the current types {(unit << 16) | param, type, raw word} in
//   ascending {unit, param} order with record type 1 = float bits, 2 = enumerated, 3 = on/off,
//   and the end record {0x80000002, type 0}. It is sent as one Data answer: kind-1 frames with
//   one counter and parts 0, 1, 2, ..., 210 payload bytes each (the last one shorter).
// * A preset upload is answered after its last chunk. The stored sound starts from the defaults
//   of the uploaded types (the current types for a unit without a type record) and takes every
//   record of a setting that exists under them; other records are ignored. The name must be 1 to
//   63 printable ASCII characters.
// * Reports sent on its own (kind-1 frames, part 0):
//     knob turned      [4, 16, unit, param, 4, bits of the value as a float] (switches and
//                      enumerated settings too: 1.0f / 0.0f, or the index as a float)
//     type changed     [3, 8, unit, type]
//     preset recalled  [2, 8, 0, preset index 0..4]
// * The transmitter report: F0 00 01 0C 24 02 7C, status (1 = docked, 0 = not), and when docked
//   21 packed data bytes with the firmware major at byte 13 and minor at byte 14.

constexpr uint32_t firmwareWord = 0x01310061;
constexpr uint32_t anyType = 0xffffffffu;
constexpr uint32_t globalUnit = 0xffffffffu;
constexpr uint32_t guitarInputParam = 0x147;

constexpr uint32_t ampUnit = 0x10C, compUnit = 0x109, effectUnit = 0x10E, echoUnit = 0x111,
                   reverbUnit = 0x114, mixUnit = 0x13C;
constexpr uint32_t typedUnits[] { ampUnit, effectUnit, echoUnit, reverbUnit };

constexpr uint16_t recFloat = 1, recEnum = 2, recBool = 3, recText = 4, recUnitType = 5;
constexpr uint32_t recEnd = 0x80000002u;

constexpr size_t dumpHeaderBytes = 24;

// Amp models: rows Clean, Crunch, Lead, Hi Gain, Special, Bass, Aco, Flat; columns Modern,
// Boutique, Classic.
constexpr uint32_t ampCodes[8][3] {
    { 0xB2, 0xB6, 0x4A }, { 0xA3, 0x71, 0x88 }, { 0xBB, 0xA8, 0x99 }, { 0x8B, 0xAF, 0x7F },
    { 0x9C, 0x84, 0x78 }, { 0xB8, 0xAB, 0xB7 }, { 0x97, 0x98, 0x93 }, { 0xB5, 0xB4, 0x8F },
};

bool hasCabinet (uint32_t ampType)
{
    for (int row = 5; row < 8; ++row)          // the bass, acoustic and flat models have none
        for (auto code : ampCodes[row])
            if (code == ampType)
                return false;
    return true;
}

struct SettingDef
{
    uint32_t unit, type, param, tag;
    float lo, hi, def;
};

// Every setting of the amplifier's sound, with its range and its default under its type.
const SettingDef settingDefs[] {
    // the amp, every model: Gain, Master, Bass, Mid, Treble
    { ampUnit, anyType, 0x58, tagFloat, 0.0f, 1.0f, 0.5f },
    { ampUnit, anyType, 0x4C, tagFloat, 0.0f, 1.0f, 0.6f },
    { ampUnit, anyType, 0x54, tagFloat, 0.0f, 1.0f, 0.5f },
    { ampUnit, anyType, 0x56, tagFloat, 0.0f, 1.0f, 0.5f },
    { ampUnit, anyType, 0x57, tagFloat, 0.0f, 1.0f, 0.5f },
    // compressor: Sustain, Level
    { compUnit, anyType, 0xC0, tagFloat, 0.0f, 1.0f, 0.4f },
    { compUnit, anyType, 0xC1, tagFloat, 0.0f, 1.0f, 0.5f },
    // cabinet (not with every amp model), gate, switches and mix levels
    { mixUnit, anyType, 0x107, tagEnum, 0.0f, 16.0f, 0.0f },
    { mixUnit, anyType, 0x104, tagBool, 0.0f, 1.0f, 1.0f },     // gate on
    { mixUnit, anyType, 0x69, tagFloat, -96.0f, 0.0f, -60.0f }, // gate threshold, dB
    { mixUnit, anyType, 0x6B, tagFloat, 0.0f, 1.0f, 0.5f },     // gate decay
    { mixUnit, anyType, 0x130, tagBool, 0.0f, 1.0f, 0.0f },     // compressor on
    { mixUnit, anyType, 0x12F, tagBool, 0.0f, 1.0f, 0.0f },     // effect on
    { mixUnit, anyType, 0x110, tagFloat, 0.0f, 1.0f, 0.5f },    // effect mix
    { mixUnit, anyType, 0x12E, tagBool, 0.0f, 1.0f, 0.0f },     // echo on
    { mixUnit, anyType, 0x113, tagFloat, 0.0f, 1.0f, 0.3f },    // echo mix
    { mixUnit, anyType, 0x132, tagBool, 0.0f, 1.0f, 1.0f },     // reverb on
    { mixUnit, anyType, 0x12A, tagFloat, 0.0f, 1.0f, 0.3f },    // reverb mix
    // modulation effect by type
    { effectUnit, 0xE6, 0xE4, tagFloat, 0.0f, 1.0f, 0.3f },     // chorus: speed, depth, pre delay, feedback
    { effectUnit, 0xE6, 0xE0, tagFloat, 0.0f, 1.0f, 0.5f },
    { effectUnit, 0xE6, 0xE8, tagFloat, 0.0f, 1.0f, 0.3f },
    { effectUnit, 0xE6, 0xD6, tagFloat, 0.0f, 1.0f, 0.2f },
    { effectUnit, 0xE2, 0xE4, tagFloat, 0.0f, 1.0f, 0.25f },    // flanger: speed, depth
    { effectUnit, 0xE2, 0xE0, tagFloat, 0.0f, 1.0f, 0.6f },
    { effectUnit, 0xD0, 0xD4, tagFloat, 0.0f, 1.0f, 0.4f },     // phaser: speed, feedback
    { effectUnit, 0xD0, 0xD6, tagFloat, 0.0f, 1.0f, 0.3f },
    { effectUnit, 0xDC, 0xD4, tagFloat, 0.0f, 1.0f, 0.5f },     // tremolo: speed, depth
    { effectUnit, 0xDC, 0xE0, tagFloat, 0.0f, 1.0f, 0.6f },
    // echo, both types: time, feedback, bass, treble
    { echoUnit, anyType, 0xED, tagFloat, 0.0f, 1.0f, 0.4f },
    { echoUnit, anyType, 0xD6, tagFloat, 0.0f, 1.0f, 0.3f },
    { echoUnit, anyType, 0x54, tagFloat, 0.0f, 1.0f, 0.5f },
    { echoUnit, anyType, 0x57, tagFloat, 0.0f, 1.0f, 0.5f },
    // reverb by type
    { reverbUnit, 0xF3, 0xED, tagFloat, 0.0f, 1.0f, 0.5f },     // spring: time, tone
    { reverbUnit, 0xF3, 0xF6, tagFloat, 0.0f, 1.0f, 0.5f },
    { reverbUnit, 0x100, 0x6B, tagFloat, 0.0f, 1.0f, 0.3f },    // room: decay, pre delay, tone
    { reverbUnit, 0x100, 0xFC, tagFloat, 0.0f, 1.0f, 0.1f },
    { reverbUnit, 0x100, 0xF6, tagFloat, 0.0f, 1.0f, 0.5f },
    { reverbUnit, 0xF9, 0x6B, tagFloat, 0.0f, 1.0f, 0.5f },     // plate
    { reverbUnit, 0xF9, 0xFC, tagFloat, 0.0f, 1.0f, 0.15f },
    { reverbUnit, 0xF9, 0xF6, tagFloat, 0.0f, 1.0f, 0.55f },
    { reverbUnit, 0xFE, 0x6B, tagFloat, 0.0f, 1.0f, 0.7f },     // hall
    { reverbUnit, 0xFE, 0xFC, tagFloat, 0.0f, 1.0f, 0.2f },
    { reverbUnit, 0xFE, 0xF6, tagFloat, 0.0f, 1.0f, 0.5f },
};

// The values of unit 0xffffffff: guitar and audio volume, guitar input (read only).
const SettingDef globalDefs[] {
    { globalUnit, anyType, 0x155, tagFloat, 0.0f, 1.0f, 0.5f },
    { globalUnit, anyType, 0x14B, tagFloat, 0.0f, 1.0f, 0.3f },
    { globalUnit, anyType, guitarInputParam, tagBool, 0.0f, 1.0f, 1.0f },
};

struct SystemDef
{
    uint32_t id, tag;
    float lo, hi, def;
    bool writable;
};

const SystemDef systemDefs[] {
    { 2, tagEnum, 0.0f, 127.0f, 100.0f, true },   // front light
    { 3, tagEnum, 1.0f, 2.0f, 1.0f, true },       // wireless channel: 1 automatic, 2 manual
    { 4, tagEnum, 1.0f, 14.0f, 1.0f, true },      // wireless channel
    { 7, tagEnum, 1.0f, 3.0f, 1.0f, true },       // streaming EQ
    { 8, tagFloat, 0.0f, 1.0f, 0.5f, true },      // guitar / music balance
    { 9, tagFloat, -60.0f, 12.0f, 0.0f, true },   // USB guitar level, dB
    { 11, tagEnum, 0.0f, 0.0f, 0.0f, false },     // read only, meaning unknown
    { 12, tagEnum, 0.0f, 3.0f, 3.0f, false },     // battery 0..3 (3 = full)
    { 13, tagEnum, 0.0f, 1.0f, 0.0f, true },      // dry guitar over USB
    { 14, tagEnum, 0.0f, 1.0f, 0.0f, true },      // speaker tuning
    { 15, tagEnum, 0.0f, 1.0f, 0.0f, true },      // eco charging
    { 17, tagEnum, 0.0f, 1.0f, 1.0f, true },      // automatic power off
};

struct FactoryPreset
{
    const char* name;
    uint32_t amp, effect, echo, reverb;
    std::vector<std::pair<std::pair<uint32_t, uint32_t>, float>> changes;   // {unit, param} -> value
};

// The five user presets as the amplifier leaves the factory.
const FactoryPreset factoryPresets[] {
    { "Clean", 0xB2, 0xE6, 0xEB, 0xF9, { { { ampUnit, 0x58 }, 0.3f }, { { mixUnit, 0x107 }, 11.0f }, { { mixUnit, 0x12F }, 1.0f } } },
    { "Crunch", 0x88, 0xDC, 0xEB, 0x100, { { { ampUnit, 0x58 }, 0.55f }, { { mixUnit, 0x107 }, 3.0f } } },
    { "Lead", 0xA8, 0xE2, 0xF1, 0xFE, { { { ampUnit, 0x58 }, 0.75f }, { { mixUnit, 0x107 }, 0.0f }, { { mixUnit, 0x12E }, 1.0f } } },
    { "Hi Gain", 0x8B, 0xD0, 0xEB, 0x100, { { { ampUnit, 0x58 }, 0.85f }, { { mixUnit, 0x107 }, 2.0f }, { { mixUnit, 0x130 }, 1.0f } } },
    { "Bass", 0xB8, 0xE6, 0xEB, 0xF3, { { { ampUnit, 0x58 }, 0.4f }, { { mixUnit, 0x132 }, 0.0f } } },
};
//==============================================================================

bool isSettingUnder (SettingDef const& d, Thr30State::Sound const& s)
{
    if (d.type != anyType)
    {
        auto t = s.types.find (d.unit);
        if (t == s.types.end() || t->second != d.type)
            return false;
    }
    if (d.unit == mixUnit && d.param == 0x107)
    {
        auto amp = s.types.find (ampUnit);
        return amp == s.types.end() || hasCabinet (amp->second);
    }
    return true;
}

const SettingDef* findSetting (Thr30State::Sound const& s, uint32_t unit, uint32_t param)
{
    for (auto const& d : settingDefs)
        if (d.unit == unit && d.param == param && isSettingUnder (d, s))
            return &d;
    return nullptr;
}

const SettingDef* findGlobal (uint32_t param)
{
    for (auto const& d : globalDefs)
        if (d.param == param)
            return &d;
    return nullptr;
}

const SystemDef* findSystem (uint32_t id)
{
    for (auto const& d : systemDefs)
        if (d.id == id)
            return &d;
    return nullptr;
}

uint32_t defaultWord (uint32_t tag, float def)
{
    return tag == tagFloat ? floatBits (def) : (uint32_t) std::lround (def);
}

/** The raw word a write stores, or nothing when the amplifier refuses the value. */
std::optional<uint32_t> acceptedWord (uint32_t tag, float lo, float hi, uint32_t raw, bool halfBelow)
{
    if (tag == tagFloat)
    {
        const auto f = bitsToFloat (raw);
        if (std::isnan (f))
            return std::nullopt;
        auto stored = std::clamp (f, lo, hi);
        if (halfBelow && stored == 0.5f)
            stored = std::nextafter (0.5f, 0.0f);
        return floatBits (stored);
    }
    if (tag == tagBool)
        return raw <= 1 ? std::optional<uint32_t> (raw) : std::nullopt;

    if ((double) raw < (double) lo || (double) raw > (double) hi)
        return std::nullopt;
    return raw;
}

/** The default settings of one typed unit (or of all units without types when unit is 0). */
void putDefaults (Thr30State::Sound& s, uint32_t unit)
{
    for (auto const& d : settingDefs)
        if (d.unit == unit && isSettingUnder (d, s))
            s.values[{ d.unit, d.param }] = defaultWord (d.tag, d.def);
}

Thr30State::Sound defaultSound (uint32_t amp, uint32_t effect, uint32_t echo, uint32_t reverb)
{
    Thr30State::Sound s;
    s.types = { { ampUnit, amp }, { effectUnit, effect }, { echoUnit, echo }, { reverbUnit, reverb } };
    for (auto const& d : settingDefs)
        if (isSettingUnder (d, s))
            s.values[{ d.unit, d.param }] = defaultWord (d.tag, d.def);
    return s;
}

bool isValidName (juce::String const& name)
{
    if (name.isEmpty() || name.length() > 63)
        return false;
    for (auto c : name)
        if (c < 0x20 || c > 0x7E)
            return false;
    return true;
}

uint32_t word (Bytes const& b, size_t i) { return wordAt (b, i).value_or (0); }
} // namespace

//==============================================================================
Thr30State::Request Thr30State::classify (bool twoFrameForm, uint32_t opcode)
{
    if (twoFrameForm)
    {
        switch (opcode)
        {
            case 1:             return Request::Firmware;
            case opActivate:    return Request::Activate;
            case opAskUnitType: return Request::AskUnitType;
            case opSetUnitType: return Request::SetUnitType;
            case opAskParam:    return Request::AskParam;
            case opSetParam:    return Request::SetParam;
            case opAskSystem:   return Request::AskSystem;
            case opSetSystem:   return Request::SetSystem;
            default:            return Request::Unknown;
        }
    }

    switch (opcode)
    {
        case 0x0E: return Request::SelectPreset;
        case 0x06: return Request::AskPresetName;
        case 12:   return Request::Dump;
        case 13:   return Request::Upload;
        default:   return Request::Unknown;
    }
}

const char* Thr30State::nameOf (Request r)
{
    switch (r)
    {
        case Request::Unknown:       return "unknown";
        case Request::Activate:      return "activate";
        case Request::Firmware:      return "firmware";
        case Request::AskUnitType:   return "askUnitType";
        case Request::SetUnitType:   return "setUnitType";
        case Request::AskParam:      return "askParam";
        case Request::SetParam:      return "setParam";
        case Request::AskSystem:     return "askSystem";
        case Request::SetSystem:     return "setSystem";
        case Request::SelectPreset:  return "selectPreset";
        case Request::AskPresetName: return "askPresetName";
        case Request::Dump:          return "dump";
        case Request::Upload:        return "upload";
        case Request::Transmitter:   return "transmitter";
    }
    return "?";
}

Thr30State::Thr30State()
    : firmware (firmwareWord)
{
    for (size_t i = 0; i < presets.size(); ++i)
    {
        auto const& f = factoryPresets[i];
        auto sound = defaultSound (f.amp, f.effect, f.echo, f.reverb);
        for (auto const& [address, v] : f.changes)
            if (auto* d = findSetting (sound, address.first, address.second))
                sound.values[address] = defaultWord (d->tag, v);
        presets[i] = Preset { f.name, std::move (sound) };
    }

    selected = 0;
    current = presets[0].sound;

    for (auto const& d : systemDefs)
        system[d.id] = defaultWord (d.tag, d.def);
    for (auto const& d : globalDefs)
        globals[d.param] = defaultWord (d.tag, d.def);
}

//==============================================================================
std::optional<uint32_t> Thr30State::unitType (uint32_t unit) const
{
    auto t = current.types.find (unit);
    return t == current.types.end() ? std::nullopt : std::optional<uint32_t> (t->second);
}

std::optional<uint32_t> Thr30State::tagOf (uint32_t unit, uint32_t param) const
{
    if (unit == globalUnit)
    {
        auto* g = findGlobal (param);
        return g != nullptr ? std::optional<uint32_t> (g->tag) : std::nullopt;
    }
    auto* d = findSetting (current, unit, param);
    return d != nullptr ? std::optional<uint32_t> (d->tag) : std::nullopt;
}

std::optional<uint32_t> Thr30State::rawValue (uint32_t unit, uint32_t param) const
{
    if (! tagOf (unit, param))
        return std::nullopt;

    if (unit == globalUnit)
    {
        auto v = globals.find (param);
        return v == globals.end() ? std::nullopt : std::optional<uint32_t> (v->second);
    }
    auto v = current.values.find ({ unit, param });
    return v == current.values.end() ? std::nullopt : std::optional<uint32_t> (v->second);
}

std::optional<double> Thr30State::value (uint32_t unit, uint32_t param) const
{
    const auto raw = rawValue (unit, param);
    if (! raw)
        return std::nullopt;
    return *tagOf (unit, param) == tagFloat ? (double) bitsToFloat (*raw) : (double) *raw;
}

std::vector<std::pair<uint32_t, uint32_t>> Thr30State::settings() const
{
    std::vector<std::pair<uint32_t, uint32_t>> out;
    for (auto const& d : settingDefs)
        if (isSettingUnder (d, current))
            out.push_back ({ d.unit, d.param });
    std::sort (out.begin(), out.end());
    return out;
}

std::vector<uint32_t> Thr30State::typesOf (uint32_t unit)
{
    switch (unit)
    {
        case ampUnit:
        {
            std::vector<uint32_t> codes;
            for (auto const& row : ampCodes)
                codes.insert (codes.end(), std::begin (row), std::end (row));
            return codes;
        }
        case effectUnit: return { 0xE6, 0xE2, 0xD0, 0xDC };
        case echoUnit:   return { 0xEB, 0xF1 };
        case reverbUnit: return { 0xF3, 0x100, 0xF9, 0xFE };
        default:         return {};
    }
}

//==============================================================================
bool Thr30State::turn (uint32_t unit, uint32_t param, float newValue)
{
    auto* d = unit == globalUnit ? findGlobal (param) : findSetting (current, unit, param);
    if (d == nullptr || std::isnan (newValue))
        return false;

    const auto clamped = std::clamp (newValue, d->lo, d->hi);
    const auto raw = d->tag == tagFloat ? floatBits (clamped) : (uint32_t) std::lround (clamped);

    if (unit == globalUnit)
        globals[param] = raw;
    else
        current.values[{ unit, param }] = raw;
    return true;
}

bool Thr30State::changeType (uint32_t unit, uint32_t type)
{
    return setUnitType (unit, type);
}

bool Thr30State::recall (int index)
{
    if (index < 0 || index >= (int) presets.size())
        return false;
    selected = index;
    current = presets[(size_t) index].sound;
    return true;
}

void Thr30State::unplugged()
{
    activated = false;
}

bool Thr30State::setUnitType (uint32_t unit, uint32_t type)
{
    const auto codes = typesOf (unit);
    if (std::find (codes.begin(), codes.end(), type) == codes.end())
        return false;

    if (current.types[unit] == type)
        return true;

    for (auto i = current.values.begin(); i != current.values.end();)
        i = i->first.first == unit ? current.values.erase (i) : std::next (i);
    current.types[unit] = type;
    putDefaults (current, unit);

    // The cabinet exists only with some amp models: when it comes back it keeps the value it had,
    // or takes the first cabinet when it never had one.
    if (unit == ampUnit && findSetting (current, mixUnit, 0x107) != nullptr
        && current.values.count ({ mixUnit, 0x107 }) == 0)
        current.values[{ mixUnit, 0x107 }] = 0;
    return true;
}

bool Thr30State::setParam (uint32_t unit, uint32_t param, uint32_t tag, uint32_t raw)
{
    if (unit == globalUnit)
    {
        auto* g = findGlobal (param);
        if (g == nullptr || param == guitarInputParam || g->tag != tag)
            return false;
        if (auto w = acceptedWord (tag, g->lo, g->hi, raw, storesHalfBelow))
            return globals[param] = *w, true;
        return false;
    }

    auto* d = findSetting (current, unit, param);
    if (d == nullptr || d->tag != tag)
        return false;
    if (auto w = acceptedWord (tag, d->lo, d->hi, raw, storesHalfBelow))
        return current.values[{ unit, param }] = *w, true;
    return false;
}

bool Thr30State::setSystem (uint32_t id, uint32_t tag, uint32_t raw)
{
    auto* d = findSystem (id);
    if (d == nullptr || ! d->writable || d->tag != tag)
        return false;
    if (auto w = acceptedWord (tag, d->lo, d->hi, raw, false))
        return system[id] = *w, true;
    return false;
}

//==============================================================================
Bytes Thr30State::ack()         { return words ({ 1, 4, 0 }); }
Bytes Thr30State::refusal()     { return words ({ 1, 4, refusalWord }); }
Bytes Thr30State::readyReport() { return words ({ 6, 4, 0 }); }

Bytes Thr30State::knobReport (uint32_t unit, uint32_t param) const
{
    const auto v = value (unit, param).value_or (0.0);
    return words ({ 4, 16, unit, param, tagFloat, floatBits ((float) v) });
}

Bytes Thr30State::typeReport (uint32_t unit, uint32_t type)
{
    return words ({ 3, 8, unit, type });
}

Bytes Thr30State::presetReport() const
{
    return words ({ 2, 8, 0, (uint32_t) selected });
}

std::optional<Thr30State::Message> Thr30State::respond (Request request, Bytes const& head, Bytes const& data)
{
    auto frame = [] (Bytes b) { return Message { Message::Form::Frame, std::move (b) }; };
    auto yesNo = [&] (bool ok) { return frame (ok ? ack() : refusal()); };

    if (! activated && request != Request::Activate && request != Request::Firmware && request != Request::Transmitter)
        return std::nullopt;

    switch (request)
    {
        case Request::Unknown:
            return std::nullopt;

        case Request::Activate:
            activated = data.size() == 4 && word (data, 0) == activationCode;
            return yesNo (activated);

        case Request::Firmware:
            return frame (words ({ 1, 4, firmware }));

        case Request::AskUnitType:
        {
            const auto t = data.size() == 4 ? unitType (word (data, 0)) : std::nullopt;
            return frame (t ? words ({ 1, 8, 0, *t }) : refusal());
        }

        case Request::SetUnitType:
            return yesNo (data.size() == 8 && setUnitType (word (data, 0), word (data, 1)));

        case Request::AskParam:
        {
            const auto unit = word (data, 0), param = word (data, 1);
            const auto raw = data.size() == 8 ? rawValue (unit, param) : std::nullopt;
            return frame (raw ? words ({ 1, 12, 0, *tagOf (unit, param), *raw }) : refusal());
        }

        case Request::SetParam:
            return yesNo (data.size() == 16 && setParam (word (data, 0), word (data, 1), word (data, 2), word (data, 3)));

        case Request::AskSystem:
        {
            if (data.size() != 4)
                return frame (refusal());
            const auto id = word (data, 0);
            if (id == 0)
                return frame (words ({ 1, 12, 0, tagEnum, (uint32_t) selected }));
            auto* d = findSystem (id);
            return frame (d != nullptr ? words ({ 1, 12, 0, d->tag, system[id] }) : refusal());
        }

        case Request::SetSystem:
            return yesNo (data.size() == 12 && setSystem (word (data, 0), word (data, 1), word (data, 2)));

        case Request::SelectPreset:
            return yesNo (wordCount (head) == 3 && word (head, 1) == 4 && recall ((int) std::min<uint32_t> (word (head, 2), 99)));

        case Request::AskPresetName:
        {
            const auto index = word (head, 2);
            if (wordCount (head) != 3 || word (head, 1) != 4 || index >= presets.size())
                return frame (refusal());

            const auto name = presets[index].name.toStdString();
            auto answer = words ({ 1, (uint32_t) name.size() + 8, 0, (uint32_t) name.size() });
            answer.insert (answer.end(), name.begin(), name.end());
            while (answer.size() % 4 != 0)
                answer.push_back (0);
            return frame (std::move (answer));
        }

        case Request::Dump:
            if (wordCount (head) != 3 || word (head, 1) != 4 || word (head, 2) != 0xffffffffu)
                return frame (refusal());
            return Message { Message::Form::Data, dump() };

        case Request::Upload:
            return yesNo (uploadLength (head) == data.size() && storeUpload ((int) word (head, 2), data));

        case Request::Transmitter:
            return Message { Message::Form::Raw, transmitterReport() };
    }
    return std::nullopt;
}

//==============================================================================
std::vector<Thr30State::Record> Thr30State::recordsOf (Sound const& sound, juce::String const& name) const
{
    std::vector<Record> records;
    records.push_back ({ 0, recText, 0, name });

    for (auto unit : typedUnits)
        if (auto t = sound.types.find (unit); t != sound.types.end())
            records.push_back ({ unit, recUnitType, t->second, {} });

    std::vector<const SettingDef*> defs;
    for (auto const& d : settingDefs)
        if (isSettingUnder (d, sound))
            defs.push_back (&d);
    std::sort (defs.begin(), defs.end(), [] (auto* a, auto* b) { return std::tie (a->unit, a->param) < std::tie (b->unit, b->param); });

    for (auto* d : defs)
    {
        auto v = sound.values.find ({ d->unit, d->param });
        const auto raw = v != sound.values.end() ? v->second : defaultWord (d->tag, d->def);
        const auto type = d->tag == tagFloat ? recFloat : d->tag == tagBool ? recBool : recEnum;
        records.push_back ({ (d->unit << 16) | d->param, type, raw, {} });
    }

    records.push_back ({ recEnd, 0, 0, {} });
    return records;
}

Bytes Thr30State::serialise (std::vector<Record> const& records)
{
    Bytes out;
    for (auto const& r : records)
    {
        appendU32 (out, r.id);
        out.push_back ((uint8_t) (r.type & 0xff));
        out.push_back ((uint8_t) (r.type >> 8));
        if (r.type == recText)
        {
            const auto text = r.text.toStdString();
            appendU32 (out, (uint32_t) text.size() + 1);
            out.insert (out.end(), text.begin(), text.end());
            out.push_back (0);
        }
        else if (r.type != 0)
        {
            appendU32 (out, r.value);
        }
    }
    return out;
}

std::optional<std::vector<Thr30State::Record>> Thr30State::parseRecords (Bytes const& bytes, size_t offset)
{
    auto u32 = [&] (size_t at) {
        return (uint32_t) bytes[at] | ((uint32_t) bytes[at + 1] << 8) | ((uint32_t) bytes[at + 2] << 16) | ((uint32_t) bytes[at + 3] << 24);
    };

    std::vector<Record> records;
    size_t at = offset;
    while (at + 6 <= bytes.size())
    {
        Record r;
        r.id = u32 (at);
        r.type = (uint16_t) (bytes[at + 4] | (bytes[at + 5] << 8));
        at += 6;

        if (r.type == recText)
        {
            if (at + 4 > bytes.size())
                return std::nullopt;
            const auto n = (size_t) u32 (at);
            at += 4;
            if (n > bytes.size() - at)
                return std::nullopt;
            for (size_t i = 0; i < n && bytes[at + i] != 0; ++i)
                r.text += (juce::juce_wchar) bytes[at + i];   // bytes above 0x7F stay visible as such
            at += n;
        }
        else if (r.type != 0)
        {
            if (at + 4 > bytes.size())
                return std::nullopt;
            r.value = u32 (at);
            at += 4;
        }
        records.push_back (std::move (r));
    }

    if (at != bytes.size() || records.empty() || records.back().id != recEnd)
        return std::nullopt;
    return records;
}

Bytes Thr30State::dump() const
{
    const auto records = serialise (recordsOf (current, presets[(size_t) selected].name));
    auto out = words ({ 1, (uint32_t) (records.size() + dumpHeaderBytes - 8), 0, 0, 1, 0 });
    out.insert (out.end(), records.begin(), records.end());
    return out;
}

std::optional<size_t> Thr30State::uploadLength (Bytes const& head)
{
    // [13, L + 20, preset index, L + 12, 0, 1, 0]
    if (wordCount (head) != 7 || word (head, 0) != 13 || word (head, 2) > 4
        || word (head, 4) != 0 || word (head, 5) != 1 || word (head, 6) != 0)
        return std::nullopt;

    const auto l12 = word (head, 3);
    if (l12 <= 12 || l12 - 12 > maxUploadBytes || word (head, 1) != l12 + 8)
        return std::nullopt;
    return (size_t) (l12 - 12);
}

bool Thr30State::storeUpload (int index, Bytes const& bytes)
{
    if (index < 0 || index >= (int) presets.size())
        return false;

    const auto records = parseRecords (bytes, 0);
    if (! records)
        return false;

    std::optional<juce::String> name;
    Sound sound;
    sound.types = current.types;
    for (auto const& r : *records)
    {
        if (r.id == 0 && r.type == recText)
            name = r.text;
        else if (r.type == recUnitType)
        {
            const auto codes = typesOf (r.id);
            if (std::find (codes.begin(), codes.end(), r.value) == codes.end())
                return false;
            sound.types[r.id] = r.value;
        }
    }
    if (! name || ! isValidName (*name))
        return false;

    for (auto const& d : settingDefs)
        if (isSettingUnder (d, sound))
            sound.values[{ d.unit, d.param }] = defaultWord (d.tag, d.def);

    for (auto const& r : *records)
    {
        if (r.type != recFloat && r.type != recEnum && r.type != recBool)
            continue;
        auto* d = findSetting (sound, r.id >> 16, r.id & 0xffff);
        const auto tag = r.type == recFloat ? tagFloat : r.type == recBool ? tagBool : tagEnum;
        if (d == nullptr || d->tag != tag)
            continue;
        if (auto w = acceptedWord (tag, d->lo, d->hi, r.value, false))
            sound.values[{ d->unit, d->param }] = *w;
    }

    presets[(size_t) index] = Preset { *name, std::move (sound) };
    return true;
}

Bytes Thr30State::transmitterReport() const
{
    Bytes message { 0xF0, 0x00, 0x01, 0x0C, 0x24, 0x02, 0x7C, (uint8_t) (transmitter.docked ? 1 : 0) };
    if (transmitter.docked)
    {
        Bytes info (21, 0);
        info[13] = (uint8_t) std::clamp (transmitter.major, 0, 255);
        info[14] = (uint8_t) std::clamp (transmitter.minor, 0, 255);
        const auto packed = bitbucketEncode (info);
        message.insert (message.end(), packed.begin(), packed.end());
    }
    message.push_back (0xF7);
    return message;
}

} // namespace thr
