/*
 * Packs each program request into one 64-bit word, so the reader never sees the bank of one
 * request with the program of another. MIDI program changes and the host's setter both end in
 * post, which overwrites a request still waiting; takeProgram empties the word and unpacks it.
 * Steps travel apart from it, as a signed sum.
 */
#include "plugin/ProgramRequests.h"

namespace
{
// One pending request in one word: whether there is one, where it came from, whether a bank came
// with it, the bank (14 bits) and the program (7 bits).
constexpr uint64_t validBit = uint64_t (1) << 63;
constexpr uint64_t hostBit = uint64_t (1) << 62;
constexpr uint64_t bankBit = uint64_t (1) << 61;
constexpr int bankShift = 32;

static_assert (std::atomic<uint64_t>::is_always_lock_free, "the hand-over must not take a lock");
} // namespace

void ProgramRequests::post (Program const& p) noexcept
{
    // The valid bit tells a request for program 0 from the empty word, which is 0.
    uint64_t word = validBit | (uint64_t) (p.program & 0x7f);
    if (p.source == Source::host)
        word |= hostBit;
    if (p.bank >= 0)
        word |= bankBit | ((uint64_t) (p.bank & 0x3fff) << bankShift);
    pending.store (word, std::memory_order_release);
}

void ProgramRequests::handleMidi (juce::MidiBuffer const& midi) noexcept
{
    for (const auto event : midi)
    {
        const auto* data = event.data;
        if (event.numBytes < 2)
            continue;
        const auto status = data[0] & 0xf0;

        if (status == 0xc0)
        {
            // Cleared at the program change's place in the buffer, so steps that follow it still
            // count.
            steps.store (0, std::memory_order_relaxed);
            // High 1 and low 2 give bank 130; a half not received yet counts as 0.
            post ({ bankGiven ? bankHigh * 128 + bankLow : -1, data[1] & 0x7f, Source::midi });
            continue;
        }
        if (status != 0xb0 || event.numBytes < 3)
            continue;

        const int controller = data[1] & 0x7f;
        const int value = data[2] & 0x7f;
        if (controller == 0)
        {
            bankHigh = value;
            bankGiven = true;
        }
        else if (controller == 32)
        {
            bankLow = value;
            bankGiven = true;
        }
        else if (value >= 64 && controller == nextController.load (std::memory_order_relaxed))
            steps.fetch_add (1, std::memory_order_release);
        else if (value >= 64 && controller == previousController.load (std::memory_order_relaxed))
            steps.fetch_sub (1, std::memory_order_release);
    }
}

void ProgramRequests::requestProgram (int program) noexcept
{
    // Dropped here because post's mask would turn 128 into program 0.
    if (program >= 0 && program < 128)
        post ({ -1, program, Source::host });
}

std::optional<ProgramRequests::Program> ProgramRequests::takeProgram() noexcept
{
    // Reading and clearing are one operation, so a request posted meanwhile is not lost.
    const auto word = pending.exchange (0, std::memory_order_acq_rel);
    if ((word & validBit) == 0)
        return std::nullopt;

    Program p;
    p.program = (int) (word & 0x7f);
    p.source = (word & hostBit) != 0 ? Source::host : Source::midi;
    p.bank = (word & bankBit) != 0 ? (int) ((word >> bankShift) & 0x3fff) : -1;
    return p;
}
