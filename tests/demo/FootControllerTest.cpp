// The amp strip's foot controller, clicked: its MIDI reaches the processor as a host's does, the
// set list's active entry follows it, and the parameters and the amp take the entry's sound.

#include "plugin/SetListPlayer.h"
#include "tests/demo/DemoFixture.h"
#include "thr/Slots.h"

#include <cmath>
#include <functional>

using namespace demotest;

namespace
{
constexpr uint32_t ampUnit = 0x10C, gainParam = 0x58;

struct FootController_ : DemoFixture
{
    SetListPlayer& player() { return window->rig.getProcessor().getSetListPlayer(); }
    ambydemo::FootController& foot() { return strip().footController; }
};
} // namespace

TEST_F (FootController_, NextPreviousAndAProgramNumberPlayTheSetListsEntries)
{
    // The demo's first set list, "1 Saturday gig": Intro (drive 0.22), Verse (0.55), Chorus (0.72),
    // Verse 2, Solo, Outro. Nothing is active at the start, so NEXT begins with its first entry.
    struct Case
    {
        const char* what;
        std::function<void()> press;
        int entry;            // the active entry afterwards, from 0
        float drive;          // its sound's gain
        const char* header;   // what the editor's header says of it
    };
    const Case cases[] {
        { "NEXT with nothing active", [&] { mouse.click (foot().nextButton); }, 0, 0.22f, "1/6 Intro \xc2\xb7 Intro Clean" },
        { "NEXT", [&] { mouse.click (foot().nextButton); }, 1, 0.55f, "2/6 Verse \xc2\xb7 Verse Crunch" },
        { "program 3 sent", [&] { mouse.click (foot().upButton); mouse.click (foot().upButton); mouse.click (foot().sendButton); }, 2, 0.72f,
          "3/6 Chorus \xc2\xb7 Chorus Drive" },
        { "PREV", [&] { mouse.click (foot().previousButton); }, 1, 0.55f, "2/6 Verse \xc2\xb7 Verse Crunch" },
        { "program 1 sent", [&] { mouse.click (foot().downButton); mouse.click (foot().downButton); mouse.click (foot().sendButton); }, 0, 0.22f,
          "1/6 Intro \xc2\xb7 Intro Clean" },
    };

    for (auto const& c : cases)
    {
        SCOPED_TRACE (c.what);
        c.press();
        auto onAmp = [&] { return amp().state().value (ampUnit, gainParam).value_or (-1.0); };
        EXPECT_TRUE (pumpUntil ([&]
        {
            const auto a = player().active();
            return a.setListName == "1 Saturday gig" && a.entry == c.entry && std::abs (plain (ambyc::gain) - c.drive) < 1e-4f
                   && std::abs (onAmp() - c.drive) < 1e-4;
        })) << "entry " << player().active().entry << ", gain " << plain (ambyc::gain) << ", on the amp " << onAmp()
            << ": " << player().lastMessage();
        EXPECT_TRUE (pumpUntil ([&] { return ! sync().hasWork(); }));
        const juce::String header (juce::CharPointer_UTF8 (c.header));
        EXPECT_TRUE (pumpUntil ([&] { return panel().setListStrip.text() == header; })) << panel().setListStrip.text();
    }
    EXPECT_EQ (foot().getProgram(), 1);
    panel().setListStrip.update();   // the header reads the player four times a second
    picture ("foot-controller");

    // A program past the set list's end plays nothing: the entry and its sound stay.
    foot().setProgram (7);
    mouse.click (foot().sendButton);
    EXPECT_TRUE (pumpUntil ([&] { return player().lastMessage().contains ("has no entry 7"); })) << player().lastMessage();
    EXPECT_EQ (player().active().entry, 0);
    EXPECT_NEAR (plain (ambyc::gain), 0.22f, 1e-4f);

    // The number stays within the 128 programs.
    foot().setProgram (500);
    EXPECT_EQ (foot().getProgram(), 128);
    EXPECT_FALSE (foot().upButton.isEnabled());
}
