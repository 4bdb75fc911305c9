/*
 * Keeps the steps in one deque split by the index done, which undo moves back and redo moves
 * forward without removing a step. Recording cuts off the part after done and then grows the last
 * step or appends one. Undo and redo clear canMerge, so the next change starts a step of its own.
 */
#include "sync/SoundHistory.h"

#include <cmath>

namespace
{
constexpr float sameValueLimit = 1.0e-6f;
}

bool HeldSound::sameValue (HeldSound const& other, int s) const noexcept
{
    return std::abs (values[(size_t) s] - other.values[(size_t) s]) <= sameValueLimit;
}

bool HeldSound::sameAs (HeldSound const& other) const noexcept
{
    for (int s = 0; s < ambyc::numSlots; ++s)
        if (! sameValue (other, s))
            return false;
    return name == other.name;
}

void SoundHistory::record (Kind kind, int slot, HeldSound const& before, HeldSound const& after, double nowMs)
{
    if (before.sameAs (after) && kind != Kind::whole)
        return;
    // Equal values and names still make a step when the stored sound differs, since undo must
    // bring that back too.
    if (kind == Kind::whole && before.sameAs (after) && before.stored.file == after.stored.file
        && before.stored.preset == after.stored.preset)
        return;

    steps.erase (steps.begin() + (std::ptrdiff_t) done, steps.end());

    if (canMerge && ! steps.empty())
    {
        auto& last = steps.back();
        // Slot -1, a change of several slots, merges with another -1 as well.
        if (kind == Kind::setting && last.kind == Kind::setting && last.slot == slot
            && nowMs - last.timeMs <= mergeMs)
        {
            last.after = after;
            // The window slides: changes at 0, 900 and 1800 ms become one step.
            last.timeMs = nowMs;
            if (last.before.sameAs (last.after))
            {
                // Moved back to where it started: nothing is left to undo.
                steps.pop_back();
                done = steps.size();
                // Otherwise the next change could grow the older step now last.
                canMerge = false;
            }
            return;
        }
    }

    steps.push_back ({ kind, slot, before, after, nowMs });
    if (steps.size() > maxSteps)
        steps.pop_front();
    done = steps.size();
    canMerge = true;
}

void SoundHistory::amendLast (HeldSound const& after)
{
    if (! canMerge || steps.empty() || done != steps.size())
        return;
    steps.back().after = after;
}

SoundHistory::Step const* SoundHistory::nextUndo() const noexcept
{
    return done > 0 ? &steps[done - 1] : nullptr;
}

SoundHistory::Step const* SoundHistory::nextRedo() const noexcept
{
    return done < steps.size() ? &steps[done] : nullptr;
}

std::optional<SoundHistory::Step> SoundHistory::undo()
{
    if (done == 0)
        return std::nullopt;
    canMerge = false;
    // With done at 3 this returns steps[2] and leaves done at 2, where redo finds it.
    return steps[--done];
}

std::optional<SoundHistory::Step> SoundHistory::redo()
{
    if (done >= steps.size())
        return std::nullopt;
    canMerge = false;
    return steps[done++];
}
