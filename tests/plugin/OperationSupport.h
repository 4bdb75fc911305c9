#pragma once
// Helpers for the operation tests on the simulated THR30II: recording completions, waiting for the
// engine to go idle, running worker-only functions, temporary folders and the independent checker
// of written files.

#include "HarnessFixture.h"
#include "tests/tools/ArchiveChecker.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <thread>

namespace optest
{
using synctest::SyncHarness;

/** One row of a failure table: the fault switched on in the simulated amp, and the text the
    operation must fail with. */
struct FaultCase
{
    const char* what;
    thr::SimulatedThr30::Fault fault;
    const char* text;
};

/** Every completion of one operation: its text ("ok" or the failure) and whether it arrived on
    the message thread. */
struct Completions
{
    AmpSync::Completion record()
    {
        return [this] (juce::Result const& r)
        {
            if (! juce::MessageManager::existsAndIsCurrentThread())
                ++offMessageThread;
            results.push_back (r.wasOk() ? juce::String ("ok") : r.getErrorMessage());
        };
    }

    size_t count() const { return results.size(); }
    juce::String last() const { return results.empty() ? juce::String ("(none)") : results.back(); }

    /** Pumps until the completion came; false after the time limit. */
    bool wait (int timeoutMs = testwait::patienceMs) const
    {
        return testwait::pumpUntil ([this] { return ! results.empty(); }, timeoutMs);
    }

    std::vector<juce::String> results;
    std::atomic<int> offMessageThread { 0 };
};

/** Pumps until no operation runs or settles and the engine has nothing left to do. */
inline bool waitIdle (SyncHarness& h, int timeoutMs = testwait::patienceMs)
{
    return h.settle (0, timeoutMs);
}

/** Runs a function meant for an operation's worker on a thread of its own. */
inline juce::Result onWorker (std::function<juce::Result()> const& f)
{
    juce::Result result = juce::Result::ok();
    std::thread worker ([&] { result = f(); });
    worker.join();
    return result;
}

/** The requests of a kind the amplifier received. */
inline int received (thr::SimulatedThr30 const& amp, thr::Thr30State::Request kind)
{
    int n = 0;
    for (auto const& r : amp.received())
        n += r.request == kind ? 1 : 0;
    return n;
}

/** A folder that is removed with everything in it when the test ends. */
struct TempFolder
{
    TempFolder() : folder (juce::File::createTempFile ("amby-ops")) { folder.createDirectory(); }
    ~TempFolder() { folder.deleteRecursively(); }
    juce::File file (juce::String const& name) const { return folder.getChildFile (name); }
    juce::File folder;
};

using archivecheck::pythonAvailable;

inline archivecheck::Outcome checkFiles (juce::File const& folder) { return archivecheck::checkFolder (folder); }

/** The text of a progress report, "" when none is shown. */
inline juce::String progressText (AmpSync& sync, float* fraction = nullptr)
{
    const std::lock_guard<std::mutex> guard (sync.lock);
    if (fraction != nullptr)
        *fraction = sync.progress ? sync.progress->fraction : -1.0f;
    return sync.progress ? sync.progress->text : juce::String();
}

/** Whether a text is the expected one; an expected text ending in "*" stands for every text that
    begins with what comes before the "*" (for messages that end in a path or a parser's words). */
inline ::testing::AssertionResult matchesText (juce::String const& actual, juce::String const& expected)
{
    const bool prefix = expected.endsWithChar ('*');
    if (prefix ? actual.startsWith (expected.dropLastCharacters (1)) : actual == expected)
        return ::testing::AssertionSuccess();
    const auto shown = [] (juce::String const& s) { return "\"" + s.replace ("\n", "\\n").toStdString() + "\""; };
    return ::testing::AssertionFailure() << shown (actual) << (prefix ? " does not begin with " : " is not ")
                                         << shown (prefix ? expected.dropLastCharacters (1) : expected);
}

/** "…" */
inline juce::String ellipsis() { return juce::String (juce::CharPointer_UTF8 ("\xe2\x80\xa6")); }

/** The fixture of the operation tests: a harness and a folder for the files they write. */
struct OperationFixture : synctest::HarnessFixture
{
    /** Waits for the completion, then checks that it came once, on the message thread, with text. */
    void expectOnce (Completions& done, juce::String const& text)
    {
        ASSERT_TRUE (done.wait()) << "no completion; expected " << text;
        // Nothing more must come. A second completion would come from a later tick, so the check
        // waits until the operation holds no completion any more and the tick, out of work, has
        // gone to sleep (after AmpSync::ticksBeforeSleep ticks without work).
        auto& sync = h->sync();
        EXPECT_TRUE (testwait::pumpUntil ([&] { return ! sync.busy && ! sync.settleCallback && ! sync.isTimerRunning(); }))
            << "the operation did not end, or the engine's tick never went to sleep";
        EXPECT_EQ (done.results, std::vector<juce::String> { text });
        EXPECT_EQ (done.offMessageThread.load(), 0);
    }

    TempFolder temp;
};

} // namespace optest
