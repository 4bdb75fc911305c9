#pragma once
// The diagnostic log file a user switches on. Lines come from any thread (the link thread, the MIDI
// input thread) and only go into a queue; a thread of the log's own appends them to the file, so no
// caller ever waits for the disk. Every link in a process that logs to the same file shares one
// writer, and the file is opened for appending, so that lines from other processes writing there
// are not overwritten either. Past a size limit the file is renamed to "<name>.1" (replacing an
// older one) and a new file is started. The file's own operations (opening, appending, renaming)
// are the platform's: DiagnosticLog.cpp for POSIX, DiagnosticLogWindows.cpp for Windows.

#include <juce_core/juce_core.h>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace thr
{

class DiagnosticLog
{
public:
    static constexpr juce::int64 defaultRotateAt = 1024 * 1024;

    /** A writer of its own for file. beforeWrite, when given, is called on the writer's thread
        before each batch of lines is written (tests use it to make the disk slow). */
    explicit DiagnosticLog (juce::File file, juce::int64 rotateAt = defaultRotateAt,
                            std::function<void()> beforeWrite = {});

    /** Writes what is still queued, then ends the writer's thread. */
    ~DiagnosticLog();

    /** The writer the links of this process share for file, made on first use and kept while
        someone holds it (any thread). */
    static std::shared_ptr<DiagnosticLog> shared (juce::File const& file);

    /** Queues one line; a newline is added (any thread; returns at once). */
    void add (juce::String const& line);

    /** Waits until every line added before the call has been handled; false after timeoutMs. */
    bool flush (int timeoutMs);

    /** Why the file could not be written, the last time it could not; empty while it could. */
    juce::String problem() const;

    const juce::File file;

private:
    void run();
    void writeBatch (std::vector<juce::String> const& lines);
    bool openFile();
    void closeFile();
    void fail (juce::String const& why);

    const juce::int64 rotateAt;
    const std::function<void()> beforeWrite;

    mutable std::mutex lock;   // guards the queue, the counters, stopping and the problem text
    std::condition_variable wake, handled;
    std::vector<juce::String> queue;
    uint64_t added = 0, done = 0;
    bool stopping = false;
    juce::String lastProblem;

    // The open file, the writer's thread only.
   #if JUCE_WINDOWS
    void* handle = nullptr;
   #else
    int fd = -1;
   #endif
    std::thread writer;

    JUCE_DECLARE_NON_COPYABLE (DiagnosticLog)
};

} // namespace thr
