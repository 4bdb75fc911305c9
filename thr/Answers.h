#pragma once
// Decoders of the amplifier's answers. Each checks the shape first and returns nothing on any
// mismatch; none throws or reads outside its input.

#include "thr/Sysex.h"

#include <juce_core/juce_core.h>

namespace thr
{
struct ValueAnswer
{
    uint32_t result = 0;   // 0 = success
    uint32_t type = 0;     // the value tag
    uint32_t value = 0;    // the raw value word
};

struct TypeAnswer
{
    uint32_t result = 0;   // 0 = success
    uint32_t type = 0;     // the unit's current type code
};

struct TransmitterInfo
{
    bool connected = false;
    juce::String firmware;   // empty when the transmitter did not report it
};

std::optional<uint32_t> answerWord (Frame const& frame);
std::optional<ValueAnswer> valueAnswer (Frame const& frame);
std::optional<TypeAnswer> typeAnswer (Frame const& frame);
std::optional<juce::String> presetName (Bytes const& replyBytes);
std::optional<TransmitterInfo> transmitterInfo (const uint8_t* data, size_t size);

/** Text of at most length bytes, ending at the first zero; bytes of 0x80 and above read "?". */
juce::String asciiText (const uint8_t* text, size_t length);

/** Not empty, fewer than 64 characters, printable ASCII only. */
bool isValidPresetName (juce::String const& name);

/** Whether a frame is the amplifier's "ready" report (part 0, at least 8 bytes, first word 6). */
bool isReadyReport (Frame const& frame);

/** Whether a frame looks like an answer (part 0, at least 8 bytes, first word 1). */
bool looksLikeAnswer (Frame const& frame);

} // namespace thr
