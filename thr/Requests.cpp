/*
 * Turns each request into the frames to send, with the caller's counter passed on and no state
 * kept here. Preset selection, preset names and the firmware query are single frames; the others
 * hand an opcode and their words to twoFrames.
 */
#include "thr/Requests.h"

#include <algorithm>

namespace thr
{
namespace
{
// The list starts with the opcode itself, followed by 4, the byte count of the one word after it.
FrameList oneFrame (std::initializer_list<uint32_t> values, int counter)
{
    return { sysex (1, counter, words (values), 0) };
}

uint32_t presetWord (int preset) noexcept
{
    // Presets count from 1 for callers and from 0 in the frame: 3 becomes 2. Out-of-range numbers
    // are clamped, so 0 gives 0 and 9 gives 4.
    return (uint32_t) (std::clamp (preset, 1, 5) - 1);
}
} // namespace

FrameList selectPreset (int preset, int c)         { return oneFrame ({ 0x0E, 4, presetWord (preset) }, c); }
FrameList askPresetName (int preset, int c)        { return oneFrame ({ 0x06, 4, presetWord (preset) }, c); }
FrameList askUnitType (unsigned unit, int c)       { return twoFrames (opAskUnitType, words ({ unit }), c); }
FrameList setUnitType (unsigned unit, unsigned type, int c) { return twoFrames (opSetUnitType, words ({ unit, type }), c); }
FrameList askParam (unsigned unit, unsigned param, int c)   { return twoFrames (opAskParam, words ({ unit, param }), c); }

FrameList setParam (unsigned unit, unsigned param, float value, int c)
{
    // The float travels as its bit pattern; the tag before it tells it from an enum or bool word.
    return twoFrames (opSetParam, words ({ unit, param, tagFloat, floatBits (value) }), c);
}

FrameList setParamEnum (unsigned unit, unsigned param, unsigned value, int c)
{
    return twoFrames (opSetParam, words ({ unit, param, tagEnum, value }), c);
}

FrameList setParamBool (unsigned unit, unsigned param, bool on, int c)
{
    return twoFrames (opSetParam, words ({ unit, param, tagBool, on ? 1u : 0u }), c);
}

FrameList askSystem (unsigned id, int c)                 { return twoFrames (opAskSystem, words ({ id }), c); }
FrameList setSystemFloat (unsigned id, float value, int c) { return twoFrames (opSetSystem, words ({ id, tagFloat, floatBits (value) }), c); }
FrameList setSystemEnum (unsigned id, unsigned value, int c) { return twoFrames (opSetSystem, words ({ id, tagEnum, value }), c); }
FrameList activate (uint32_t code, int c)                { return twoFrames (opActivate, words ({ code }), c); }
FrameList askFirmware (int c)                            { return { sysex (0, c, words ({ 1, 0 }), 0) }; }

} // namespace thr
