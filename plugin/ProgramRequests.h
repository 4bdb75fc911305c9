#pragma once
// Program requests on their way from the audio thread (MIDI from the host) and the host's program
// setter (any thread, the audio thread among them) to the message thread, where the set list's
// sound is read and sent. Nothing here blocks, allocates or reads a file: the newest program
// request waits in one atomic word and the next/previous steps in a counter, and the message
// thread takes both.
//
// MIDI, on any channel: bank select (controller 0 the high seven bits, 32 the low seven) chooses
// the set list by its place for the program changes after it; a program change asks for that
// entry; the next and previous controllers (values 64 and up, as a foot switch sends when pressed)
// step through the active set list. A program change drops the steps asked for before it.

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <cstdint>
#include <optional>

class ProgramRequests
{
public:
    /** The controllers that step through the set list until the project says otherwise: 80 and 81,
        general-purpose switches that no common instrument uses for anything else. */
    static constexpr int defaultPreviousController = 80;
    static constexpr int defaultNextController = 81;

    enum class Source
    {
        midi,   // a program change in the MIDI the host passes on
        host    // the host's program setter (its program menu, a VST3 program parameter)
    };

    struct Program
    {
        int bank = -1;      // the set list's place from bank select; -1 when none came
        int program = 0;    // 0 to 127
        Source source = Source::midi;
    };

    /** Audio thread: reads bank selects, program changes and the step controllers. */
    void handleMidi (juce::MidiBuffer const& midi) noexcept;

    /** Any thread: the host's program setter. */
    void requestProgram (int program) noexcept;

    /** Message thread: the newest program request, once. */
    std::optional<Program> takeProgram() noexcept;

    /** Message thread: the steps asked for since the last call (next +1, previous -1 each). */
    int takeSteps() noexcept { return steps.exchange (0, std::memory_order_acq_rel); }

    /** The step controllers (0 to 127; any other number turns that step off). Any thread. */
    std::atomic<int> previousController { defaultPreviousController };
    std::atomic<int> nextController { defaultNextController };

private:
    void post (Program const&) noexcept;

    std::atomic<uint64_t> pending { 0 };
    std::atomic<int> steps { 0 };

    // The audio thread's own: bank select holds until the next one.
    int bankHigh = 0, bankLow = 0;
    bool bankGiven = false;
};
