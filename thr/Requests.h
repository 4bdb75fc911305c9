#pragma once
// Request builders: pure functions of their arguments and the link's frame counter, each returning
// the complete list of frames to send.

#include "thr/Sysex.h"

namespace thr
{
/** Opcodes of the two-frame requests. */
enum Opcode : uint32_t
{
    opActivate      = 4,
    opAskUnitType   = 7,
    opSetUnitType   = 8,
    opAskParam      = 9,
    opSetParam      = 10,
    opAskSystem     = 13,
    opSetSystem     = 14,
};

/** Value tags that precede a value in requests and answers. */
enum ValueTag : uint32_t
{
    tagEnum  = 2,
    tagBool  = 3,
    tagFloat = 4,
};

/** The unit number of the two volume controls, which belong to no unit. */
inline constexpr uint32_t volumeUnit = 0xffffffffu;

/** The word the amplifier answers with when it refuses a request. */
inline constexpr uint32_t refusalWord = 0xffffffffu;

FrameList selectPreset (int preset, int counter);
FrameList askPresetName (int preset, int counter);
FrameList askUnitType (unsigned unit, int counter);
FrameList setUnitType (unsigned unit, unsigned type, int counter);
FrameList askParam (unsigned unit, unsigned param, int counter);
FrameList setParam (unsigned unit, unsigned param, float value, int counter);
FrameList setParamEnum (unsigned unit, unsigned param, unsigned value, int counter);
FrameList setParamBool (unsigned unit, unsigned param, bool on, int counter);
FrameList askSystem (unsigned id, int counter);
FrameList setSystemFloat (unsigned id, float value, int counter);
FrameList setSystemEnum (unsigned id, unsigned value, int counter);

/** The activation request (two frames, opcode 4, one word: the amplifier's activation code). */
FrameList activate (uint32_t code, int counter);

/** The firmware query: one kind-0 frame with the words 1, 0. */
FrameList askFirmware (int counter);

/** The amplifier's activation code, fixed by the amplifier. */
inline constexpr uint32_t activationCode = 0x4D5A0006u;

/** The fixed message that asks the wireless transmitter for its state. */
inline const Bytes transmitterRequest { 0xF0, 0x00, 0x01, 0x0C, 0x22, 0x02, 0x7C, 0x00, 0xF7 };

} // namespace thr
