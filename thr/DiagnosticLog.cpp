#include "thr/DiagnosticLog.h"

#include <chrono>
#include <map>

#if ! JUCE_WINDOWS
 #include <cerrno>
 #include <cstring>
 #include <fcntl.h>
 #include <sys/stat.h>
 #include <unistd.h>
#endif

namespace thr
{
#if ! JUCE_WINDOWS
namespace
{
juce::String errnoText (int error) { return juce::String (std::strerror (error)); }

/** Whether users other than the owner may create files in folder (/tmp, /var/tmp): a name there
    may have been put in place by someone else. */
bool othersCanWrite (juce::File const& folder)
{
    struct stat s {};
    return ::stat (folder.getFullPathName().toRawUTF8(), &s) != 0 || (s.st_mode & S_IWOTH) != 0;
}
} // namespace
#endif

DiagnosticLog::DiagnosticLog (juce::File f, juce::int64 limit, std::function<void()> hook)
    : file (std::move (f)), rotateAt (limit), beforeWrite (std::move (hook))
{
    writer = std::thread ([this] { run(); });
}

DiagnosticLog::~DiagnosticLog()
{
    {
        const std::lock_guard<std::mutex> g (lock);
        stopping = true;
    }
    wake.notify_all();
    writer.join();
    closeFile();
}

std::shared_ptr<DiagnosticLog> DiagnosticLog::shared (juce::File const& f)
{
    static std::mutex registryLock;
    static std::map<juce::String, std::weak_ptr<DiagnosticLog>> writers;

    const std::lock_guard<std::mutex> g (registryLock);
    auto& entry = writers[f.getFullPathName()];
    auto existing = entry.lock();
    if (existing == nullptr)
    {
        existing = std::make_shared<DiagnosticLog> (f);
        entry = existing;
    }
    return existing;
}

void DiagnosticLog::add (juce::String const& line)
{
    {
        const std::lock_guard<std::mutex> g (lock);
        queue.push_back (line);
        ++added;
    }
    wake.notify_one();
}

bool DiagnosticLog::flush (int timeoutMs)
{
    std::unique_lock<std::mutex> l (lock);
    const auto target = added;
    return handled.wait_for (l, std::chrono::milliseconds (timeoutMs), [&] { return done >= target; });
}

juce::String DiagnosticLog::problem() const
{
    const std::lock_guard<std::mutex> g (lock);
    return lastProblem;
}

void DiagnosticLog::fail (juce::String const& why)
{
    const std::lock_guard<std::mutex> g (lock);
    if (lastProblem.isEmpty())
    {
        DBG ("Amby Control log " << file.getFullPathName() << ": " << why);
    }
    lastProblem = why;
}

//==============================================================================
void DiagnosticLog::run()
{
    for (;;)
    {
        std::vector<juce::String> lines;
        {
            std::unique_lock<std::mutex> l (lock);
            wake.wait (l, [this] { return stopping || ! queue.empty(); });
            if (queue.empty())
                return;   // stopping, and everything written
            lines.swap (queue);
        }

        if (beforeWrite)
            beforeWrite();
        writeBatch (lines);

        {
            const std::lock_guard<std::mutex> g (lock);
            done += lines.size();
        }
        handled.notify_all();
    }
}

//==============================================================================
#if ! JUCE_WINDOWS
void DiagnosticLog::writeBatch (std::vector<juce::String> const& lines)
{
    const auto path = file.getFullPathName();

    // Another process may have rotated the file: follow the name, not the old file.
    if (fd >= 0)
    {
        struct stat ours {}, named {};
        if (::fstat (fd, &ours) != 0 || ::lstat (path.toRawUTF8(), &named) != 0
            || ours.st_ino != named.st_ino || ours.st_dev != named.st_dev)
            closeFile();
    }
    if (fd < 0 && ! openFile())
        return;   // the lines are dropped; problem() says why

    struct stat s {};
    if (::fstat (fd, &s) == 0 && s.st_size >= rotateAt)
    {
        const auto older = path + ".1";
        if (::rename (path.toRawUTF8(), older.toRawUTF8()) != 0)
            fail ("cannot rename to " + older + ": " + errnoText (errno));
        closeFile();
        if (! openFile())
            return;
    }

    juce::MemoryOutputStream text;
    for (auto const& line : lines)
        text << line << "\n";

    // One write for the batch, appended at the end whatever others wrote meanwhile.
    auto* data = static_cast<const char*> (text.getData());
    auto left = text.getDataSize();
    while (left > 0)
    {
        const auto n = ::write (fd, data, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
        {
            fail ("cannot write: " + errnoText (errno));
            closeFile();
            return;
        }
        data += n;
        left -= (size_t) n;
    }
}

bool DiagnosticLog::openFile()
{
    const auto folder = file.getParentDirectory();
    folder.createDirectory();

    // The name comes from the user. In a folder others can write, someone else may have put a
    // link or a pipe under it: no link is followed there, and only a plain file with no other name
    // is written. Opening never waits (a pipe without a reader).
    const bool shared = othersCanWrite (folder);
    const int flags = O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK | (shared ? O_NOFOLLOW : 0);
    const int opened = ::open (file.getFullPathName().toRawUTF8(), flags, 0644);
    if (opened < 0)
    {
        fail ("cannot open: " + errnoText (errno));
        return false;
    }

    struct stat s {};
    if (::fstat (opened, &s) != 0 || (shared && (! S_ISREG (s.st_mode) || s.st_nlink != 1)))
    {
        ::close (opened);
        fail ("not a plain file of its own in a folder others can write");
        return false;
    }

    ::fcntl (opened, F_SETFL, ::fcntl (opened, F_GETFL) & ~O_NONBLOCK);
    fd = opened;
    const std::lock_guard<std::mutex> g (lock);
    lastProblem.clear();
    return true;
}

void DiagnosticLog::closeFile()
{
    if (fd >= 0)
        ::close (fd);
    fd = -1;
}
#endif

} // namespace thr
