// An LV2 host learns a parameter's value only from the plug-in: the framework's wrapper sends the
// values it hears of as changed, and answers no request for one. A processor made for LV2 tells of
// every value once it is made and after each restore; the engine hears that as unchanged values and
// writes nothing to the amplifier.

#include "HarnessFixture.h"

#include <gtest/gtest.h>

#include <mutex>
#include <set>

using namespace synctest;

namespace
{
/** What the wrapper hears: the parameters it was told of, by index. */
struct Told : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override
    {
        const std::lock_guard<std::mutex> g (lock);
        indices.insert (index);
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    size_t count()
    {
        const std::lock_guard<std::mutex> g (lock);
        return indices.size();
    }
    void clear()
    {
        const std::lock_guard<std::mutex> g (lock);
        indices.clear();
    }

    std::mutex lock;
    std::set<int> indices;
};

/** Listens from now until the end of the scope, as the wrapper does from just after making the processor. */
struct Listening
{
    Listening (juce::AudioProcessor& p, Told& t) : processor (p), told (t) { processor.addListener (&told); }
    ~Listening() { processor.removeListener (&told); }
    juce::AudioProcessor& processor;
    Told& told;
};

using Lv2Values = HarnessFixture;
} // namespace

TEST_F (Lv2Values, EveryValueIsToldOnceMadeAndAfterEachRestoreAndNothingGoesToTheAmp)
{
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_LV2);
    auto& t = make();
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    ASSERT_EQ (t.processor->wrapperType, juce::AudioProcessor::wrapperType_LV2);

    Told told;
    const Listening listening (*t.processor, told);
    const auto all = (size_t) t.processor->getParameters().size();

    ASSERT_TRUE (t.connect());
    EXPECT_TRUE (testwait::pumpUntil ([&] { return told.count() == all; })) << told.count() << " of " << all;
    EXPECT_EQ (settingWrites (*t.amp).size(), 0u);

    // A restore of the values the processor already holds changes none of them: each is told again.
    juce::MemoryBlock state;
    t.processor->getStateInformation (state);
    told.clear();
    t.processor->setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_TRUE (testwait::pumpUntil ([&] { return told.count() == all; })) << told.count() << " of " << all;
    ASSERT_TRUE (t.settle());
    EXPECT_EQ (settingWrites (*t.amp).size(), 0u);
}
