// The demo's set lists: both there, in their order, and every entry finds its sound.

#include "demo/DemoLibrary.h"
#include "library/SetLists.h"

#include <gtest/gtest.h>

TEST (DemoSetLists, BothSetListsFindEveryOneOfTheirSounds)
{
    ambydemo::DemoLibrary demo;
    ASSERT_NE (demo.getFolder(), juce::File());
    const library::SetLists lists (demo.getFolder());
    const auto found = lists.scan();
    ASSERT_EQ (found.size(), 2u);
    EXPECT_EQ (found[0].list.name, "1 Saturday gig");
    EXPECT_EQ (found[1].list.name, "2 Sunday service");
    for (auto const& l : found)
    {
        EXPECT_FALSE (l.damaged()) << l.failure;
        EXPECT_GE (l.list.entries.size(), 4u);
        for (auto const& e : l.list.entries)
            EXPECT_FALSE (lists.isMissing (e)) << l.list.name << ": " << e.sound;
    }
}
