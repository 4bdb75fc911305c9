#pragma once
// The THR30II as the simulated amplifier plays it: what it holds (current sound, five user presets,
// system settings, volumes, the G10T transmitter) and how it answers each complete request. Every
// choice about the amplifier's behaviour that the wire protocol leaves open lives in this class
// and its .cpp file (see the section "The amplifier's behaviour" there). It knows nothing about
// frames, counters, threads or faults: that is SimulatedThr30's job.
//
// A plain value type; not thread-safe on its own (SimulatedThr30 guards it).

#include "thr/Sysex.h"

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace thr
{
class Thr30State
{
public:
    /** What a complete request from the host asks for. */
    enum class Request
    {
        Unknown,
        Activate,        // two frames, opcode 4
        Firmware,        // one kind-0 frame [1, 0]
        AskUnitType,     // two frames, opcode 7
        SetUnitType,     // two frames, opcode 8
        AskParam,        // two frames, opcode 9
        SetParam,        // two frames, opcode 10
        AskSystem,       // two frames, opcode 13
        SetSystem,       // two frames, opcode 14
        SelectPreset,    // one kind-1 frame, opcode 0x0E
        AskPresetName,   // one kind-1 frame, opcode 0x06
        Dump,            // one kind-1 frame, opcode 12
        Upload,          // one kind-1 header frame, opcode 13, then record chunks
        Transmitter,     // the fixed transmitter question
    };

    /** The request of a two-frame header (kind 0) or a single frame (kind 1) with this opcode. */
    static Request classify (bool twoFrameForm, uint32_t opcode);
    static const char* nameOf (Request);

    /** One message the amplifier sends back. */
    struct Message
    {
        enum class Form
        {
            Frame,   // bytes = the payload of one frame
            Data,    // bytes = a long payload, sent split over frames with parts 0, 1, 2, ...
            Raw,     // bytes = a complete MIDI message (the transmitter report)
        };

        Form form = Form::Frame;
        Bytes bytes;
    };

    /** A sound: the types of the typed units and the raw value word of every setting. */
    struct Sound
    {
        std::map<uint32_t, uint32_t> types;                          // unit -> type code
        std::map<std::pair<uint32_t, uint32_t>, uint32_t> values;    // {unit, param} -> raw word
    };

    struct Preset
    {
        juce::String name;
        Sound sound;
    };

    struct G10T
    {
        bool docked = true;
        int major = 1, minor = 5;   // transmitter firmware major.minor
    };

    /** The factory state: preset 1 selected and loaded, activation still to come. */
    Thr30State();

    //==============================================================================
    // State. Public so that tests and the demo can look at it and set it up.

    bool activated = false;           // set by the right activation code; lost when unplugged
    uint32_t firmware;                // the answer to the firmware query
    Sound current;                    // the sound being played
    std::array<Preset, 5> presets;    // the five user presets
    int selected = 0;                 // index 0..4 of the selected user preset (system id 0)
    std::map<uint32_t, uint32_t> system;   // system id -> raw word (ids 2 .. 17)
    std::map<uint32_t, uint32_t> globals;  // unit 0xffffffff: the two volumes and the guitar input
    G10T transmitter;

    /** Fault: a float setting written as exactly 0.5 is stored as 0.49999997. */
    bool storesHalfBelow = false;

    //==============================================================================
    // Reading the state

    std::optional<uint32_t> unitType (uint32_t unit) const;
    /** The raw word of a setting that exists under the current types (or a global value). */
    std::optional<uint32_t> rawValue (uint32_t unit, uint32_t param) const;
    /** The value of a setting as a number (float settings as floats, others as integers). */
    std::optional<double> value (uint32_t unit, uint32_t param) const;
    /** The value tag of a setting that exists under the current types, or nothing. */
    std::optional<uint32_t> tagOf (uint32_t unit, uint32_t param) const;
    /** Every {unit, param} that exists under the current types (without the global values). */
    std::vector<std::pair<uint32_t, uint32_t>> settings() const;
    /** The valid type codes of a typed unit (empty for any other unit). */
    static std::vector<uint32_t> typesOf (uint32_t unit);

    //==============================================================================
    // Changing the state as the amplifier's own controls do

    /** A knob or switch on the amplifier; the value is clamped as a write would be. */
    bool turn (uint32_t unit, uint32_t param, float newValue);
    /** A type chosen on the amplifier: the unit's settings return to the type's defaults. */
    bool changeType (uint32_t unit, uint32_t type);
    /** A user preset (0..4) recalled: its stored sound becomes the current sound. */
    bool recall (int index);
    /** Pulling the cable: the host has to activate the amplifier again. */
    void unplugged();

    //==============================================================================
    // The wire

    /** The amplifier's answer to one complete request, nothing when it stays silent. head is the
        first frame's payload; data the second frame's payload (two-frame requests) or the
        collected records (preset upload). */
    std::optional<Message> respond (Request request, Bytes const& head, Bytes const& data);

    /** The reports the amplifier sends on its own. */
    Bytes knobReport (uint32_t unit, uint32_t param) const;
    static Bytes typeReport (uint32_t unit, uint32_t type);
    Bytes presetReport() const;

    /** The acknowledgement, the refusal and the "ready" report. */
    static Bytes ack();
    static Bytes refusal();
    static Bytes readyReport();

    /** The settings dump of the current sound (header and records). */
    Bytes dump() const;

    /** Records of a dump or upload, as the amplifier writes and reads them. */
    struct Record
    {
        uint32_t id = 0;
        uint16_t type = 0;
        uint32_t value = 0;
        juce::String text;
    };
    static Bytes serialise (std::vector<Record> const& records);
    static std::optional<std::vector<Record>> parseRecords (Bytes const& bytes, size_t offset);

    /** Payload bytes per frame of a Data answer (the settings dump). */
    static constexpr size_t dumpChunkBytes = 210;

    /** The largest record list a preset upload may announce. */
    static constexpr uint32_t maxUploadBytes = 16384;

    /** The length of the record list a preset upload's header frame announces, or nothing when
        the header is malformed (the upload is then refused at once). */
    static std::optional<size_t> uploadLength (Bytes const& head);

private:
    bool setUnitType (uint32_t unit, uint32_t type);
    bool setParam (uint32_t unit, uint32_t param, uint32_t tag, uint32_t raw);
    bool setSystem (uint32_t id, uint32_t tag, uint32_t raw);
    bool storeUpload (int index, Bytes const& records);
    Bytes transmitterReport() const;
    std::vector<Record> recordsOf (Sound const& sound, juce::String const& name) const;
};

} // namespace thr
