// Arbitrary bytes as a host's saved chunk: the processor must keep a sane state whatever it gets.
#include "FuzzSupport.h"
#include "plugin/AmbyControlProcessor.h"
#include "tests/TestProcessor.h"

#include <cmath>

namespace
{
// One processor for the whole run, never destroyed: the order in which the framework's own
// statics go at process exit is not ours to control. Its amplifier is the simulated one and its
// claim the fuzzer's own, so a run on a computer with the amp never reaches it. It is made on the
// first input's thread, the small stack every input runs on, which so becomes the framework's
// message thread, as a host's own thread is for a plug-in it makes there.
AmbyControlProcessor& processor()
{
    static AmbyControlProcessor* p = []
    {
        juce::initialiseJuce_GUI();
        return new testsupport::TestProcessor();
    }();
    return *p;
}
} // namespace

int fuzzOne (const uint8_t* data, size_t size)
{
    auto& p = processor();
    p.setStateInformation (data, (int) std::min<size_t> (size, 1 << 20));

    const float hue = p.accentHue.load();
    if (! (hue >= 0.0f && hue <= 1.0f))
        __builtin_trap();
    for (auto* param : p.getParameters())
        if (! std::isfinite (param->getValue()) || param->getValue() < 0.0f || param->getValue() > 1.0f)
            __builtin_trap();

    juce::MemoryBlock saved;
    p.getStateInformation (saved);
    return 0;
}
