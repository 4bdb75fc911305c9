#pragma once
// What every fuzzer shares:
// - A framework assertion while an input runs is a finding: the fuzz build has the framework's
//   assertions pass through its logger (JUCE_LOG_ASSERTIONS, fuzz/CMakeLists.txt), and the logger
//   installed here aborts on one, so that the fuzzer keeps the input and the stack shows where.
// - Every input runs on a thread with a small stack, as a host's worker thread would run it: a
//   recursion that the main thread's 8 MB survive overruns it long before. Under the sanitizers a
//   frame of the framework's XML parser takes about 5 KB (some 250 bytes in a Release build), so
//   the 1 MB here hold fewer levels (about 200) than a host's 256 KB worker does in a Release build.

#include <juce_core/juce_core.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <mutex>

namespace fuzzsupport
{
inline constexpr size_t stackBytes = 1024 * 1024;

/** Whether an input is being run: an assertion then is the input's finding. (At exit the framework's
    leak detectors assert on what the fuzzers keep for the whole run on purpose.) */
inline std::atomic<bool> inputRunning { false };

class AbortOnAssertion : public juce::Logger
{
    void logMessage (juce::String const& message) override
    {
        std::fprintf (stderr, "%s\n", message.toRawUTF8());
        if (inputRunning.load() && message.startsWith ("JUCE Assertion failure in "))
            std::abort();
    }
};

/** One thread with a small stack that runs the fuzzer's inputs one at a time. The first input
    made anything that needs the framework's message thread, so that thread is this one. */
class SmallStack : private juce::Thread
{
public:
    SmallStack() : juce::Thread ("fuzz input", stackBytes)
    {
        // Never destroyed: the framework asserts when the current logger goes.
        juce::Logger::setCurrentLogger (new AbortOnAssertion());
        startThread();
    }

    /** Runs work on the small stack and returns when it is done. */
    void run (std::function<void()> const& work)
    {
        std::unique_lock<std::mutex> lock (mutex);
        job = &work;
        changed.notify_all();
        changed.wait (lock, [this] { return job == nullptr; });
    }

    /** The one runner of the process, never destroyed (the framework's statics go first at exit). */
    static SmallStack& instance()
    {
        static auto* runner = new SmallStack();
        return *runner;
    }

private:
    void run() override
    {
        std::unique_lock<std::mutex> lock (mutex);
        for (;;)
        {
            changed.wait (lock, [this] { return job != nullptr; });
            inputRunning = true;
            (*job)();
            inputRunning = false;
            job = nullptr;
            changed.notify_all();
        }
    }

    std::mutex mutex;
    std::condition_variable changed;
    std::function<void()> const* job = nullptr;
};

/** Runs work on the fuzzers' small stack. */
inline void onSmallStack (std::function<void()> const& work)
{
    SmallStack::instance().run (work);
}
} // namespace fuzzsupport

/** Each fuzzer's own check of one input; the fuzzer's entry point below runs it on the small stack. */
int fuzzOne (const uint8_t* data, size_t size);

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size);

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    int result = 0;
    fuzzsupport::onSmallStack ([&] { result = fuzzOne (data, size); });
    return result;
}
