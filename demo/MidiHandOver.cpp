/*
 * Copies short messages into fixed ring slots on one side and drains them into a MIDI buffer on
 * the other.
 */
#include "demo/MidiHandOver.h"

namespace ambydemo
{
bool MidiHandOver::post (juce::MidiMessage const& message) noexcept
{
    const auto size = message.getRawDataSize();
    if (size < 1 || size > 3 || message.isSysEx())
        return false;

    // The slot counts as written only when scope is destroyed at the return, so the reader can't
    // see it half filled.
    const auto scope = fifo.write (1);
    if (scope.blockSize1 + scope.blockSize2 != 1)
        return false;

    auto& slot = ring[(size_t) (scope.blockSize1 == 1 ? scope.startIndex1 : scope.startIndex2)];
    std::copy_n (message.getRawData(), size, slot.bytes.begin());
    slot.size = size;
    return true;
}

void MidiHandOver::takeInto (juce::MidiBuffer& midi) noexcept
{
    const auto scope = fifo.read (fifo.getNumReady());
    scope.forEach ([this, &midi] (int index)
    {
        auto const& slot = ring[(size_t) index];
        midi.addEvent (slot.bytes.data(), slot.size, 0);
    });
}
} // namespace ambydemo
