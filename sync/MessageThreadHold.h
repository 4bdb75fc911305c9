#pragma once
// Holds the framework's message thread still while it lives, when made on another thread: no
// timer, async update or other message callback runs meanwhile, and none is half-way through. On
// the message thread itself, or with no message manager, it does nothing.
//
// Some hosts (LV2 hosts, through the framework's wrapper) make and delete the processor and
// restore its state on a thread of their own, while the engine's tick runs on the framework's
// message thread. Whatever such a call changes under the tick's feet is changed with this held.
// The message thread never waits for anything this code holds, so holding it cannot deadlock.

#include <juce_events/juce_events.h>

#include <optional>

class MessageThreadHold
{
public:
    MessageThreadHold()
    {
        if (auto* mm = juce::MessageManager::getInstanceWithoutCreating(); mm != nullptr && ! mm->currentThreadHasLockedMessageManager())
            lock.emplace();
    }

private:
    std::optional<juce::MessageManagerLock> lock;

    JUCE_DECLARE_NON_COPYABLE (MessageThreadHold)
};
