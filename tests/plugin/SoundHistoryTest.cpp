// The undo history on its own: steps in, sounds out. Merging of one control's quick moves, the
// redo branch that a new step cuts off, the bound, and what undo and redo hand back.

#include "sync/SoundHistory.h"

#include <gtest/gtest.h>

namespace
{
using Kind = SoundHistory::Kind;

HeldSound soundWith (int slot, float value, juce::String const& name = "Clean")
{
    HeldSound s;
    s.values[(size_t) slot] = value;
    s.name = name;
    return s;
}

HeldSound with (HeldSound s, int slot, float value)
{
    s.values[(size_t) slot] = value;
    return s;
}
} // namespace

TEST (SoundHistory, QuickMovesOfOneControlAreOneStep)
{
    struct Case
    {
        const char* what;
        int secondSlot;
        double secondAtMs;
        bool undoBetween;
        size_t steps;
    };
    const Case cases[] {
        { "the same control soon after",     5, 900.0,  false, 1 },
        { "the same control later",          5, 1100.0, false, 2 },
        { "another control soon after",      6, 100.0,  false, 2 },
        { "the same control after an undo",  5, 100.0,  true,  1 },
    };

    for (auto const& c : cases)
    {
        SCOPED_TRACE (c.what);
        SoundHistory h;
        const auto a = soundWith (5, 0.1f);
        const auto b = with (a, 5, 0.2f);
        h.record (Kind::setting, 5, a, b, 0.0);
        if (c.undoBetween)
            ASSERT_TRUE (h.undo().has_value());

        const auto& from = c.undoBetween ? a : b;
        h.record (Kind::setting, c.secondSlot, from, with (from, c.secondSlot, 0.3f), c.secondAtMs);
        EXPECT_EQ (h.size(), c.steps);

        // Undo always goes back to a sound the user had.
        auto undone = h.undo();
        ASSERT_TRUE (undone.has_value());
        EXPECT_TRUE (undone->before.sameAs (c.steps == 1 ? a : b));
    }
}

TEST (SoundHistory, MovingBackToTheStartLeavesNothingToUndo)
{
    SoundHistory h;
    const auto a = soundWith (5, 0.1f);
    h.record (Kind::setting, 5, a, with (a, 5, 0.4f), 0.0);
    h.record (Kind::setting, 5, with (a, 5, 0.4f), a, 300.0);
    EXPECT_EQ (h.nextUndo(), nullptr);

    // A change that changes nothing is no step either.
    h.record (Kind::rename, -1, a, a, 2000.0);
    EXPECT_EQ (h.nextUndo(), nullptr);
}

TEST (SoundHistory, UndoRedoAndANewStepThatCutsTheRedoOff)
{
    SoundHistory h;
    const auto a = soundWith (5, 0.1f);
    const auto b = with (a, 5, 0.2f);
    auto c = b;
    c.name = "Renamed";
    const auto d = soundWith (1, 0.7f, "Texas Crunch");

    h.record (Kind::setting, 5, a, b, 0.0);
    h.record (Kind::rename, -1, b, c, 100.0);
    h.record (Kind::whole, -1, c, d, 200.0);

    auto step = h.undo();
    ASSERT_TRUE (step.has_value());
    EXPECT_EQ (step->kind, Kind::whole);
    EXPECT_TRUE (step->before.sameAs (c));
    EXPECT_EQ (step->before.name, "Renamed");

    step = h.undo();
    ASSERT_TRUE (step.has_value());
    EXPECT_TRUE (step->before.sameAs (b));

    step = h.redo();
    ASSERT_TRUE (step.has_value());
    EXPECT_TRUE (step->after.sameAs (c));
    ASSERT_NE (h.nextRedo(), nullptr);
    EXPECT_EQ (h.nextRedo()->after.name, "Texas Crunch");

    // A new step after undoing: what was undone cannot come back.
    h.record (Kind::setting, 7, c, with (c, 7, 0.9f), 5000.0);
    EXPECT_EQ (h.nextRedo(), nullptr);
    EXPECT_FALSE (h.redo().has_value());
    EXPECT_EQ (h.nextUndo()->slot, 7);
}

TEST (SoundHistory, KeepsTheLatestHundredSteps)
{
    SoundHistory h;
    HeldSound s;
    for (int i = 1; i <= 150; ++i)
    {
        const auto next = with (s, 2, (float) i / 1000.0f);
        h.record (Kind::setting, i % 2 == 0 ? 2 : 3, s, next, 10000.0 * i);   // no merging
        s = next;
    }
    EXPECT_EQ (h.size(), SoundHistory::maxSteps);

    std::optional<SoundHistory::Step> last;
    while (auto step = h.undo())
        last = step;
    ASSERT_TRUE (last.has_value());
    EXPECT_FLOAT_EQ (last->before.values[2], 0.05f);   // step 51's before: the first 50 are gone
}

TEST (SoundHistory, WhatFollowsFromAStepJoinsIt)
{
    SoundHistory h;
    const auto a = soundWith (17, 0.0f);
    const auto b = with (a, 17, 0.5f);
    h.record (Kind::setting, 17, a, b, 0.0);
    h.amendLast (with (b, 18, 0.3f));
    EXPECT_FLOAT_EQ (h.nextUndo()->after.values[18], 0.3f);

    // Not once the step was undone.
    const auto step = h.undo();
    h.amendLast (with (a, 18, 0.9f));
    EXPECT_FLOAT_EQ (h.nextRedo()->after.values[18], 0.3f);
    EXPECT_TRUE (step.has_value());
}
