#pragma once
// Running file work as it runs on a full disk: in a child process whose files cannot grow past a
// limit (RLIMIT_FSIZE), where a write(2) past it takes only the bytes that fit and the next one
// fails (SIGXFSZ ignored, as a program that handles the error sees it). The limit is the child's
// alone, so nothing else in the test process is touched. POSIX only.

#include <juce_core/juce_core.h>

#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testfiles
{
/** Runs work in a child process limited to files of at most limitBytes and returns the text work
    returned there (or what ended the child). */
inline juce::String underFileSizeLimit (rlim_t limitBytes, std::function<juce::String()> const& work)
{
    int pipeEnds[2];
    if (::pipe (pipeEnds) != 0)
        return "no pipe";

    const auto child = ::fork();
    if (child < 0)
        return "no child process";

    if (child == 0)
    {
        ::close (pipeEnds[0]);
        ::signal (SIGXFSZ, SIG_IGN);
        const rlimit limit { limitBytes, limitBytes };
        const auto answer = ::setrlimit (RLIMIT_FSIZE, &limit) == 0 ? work() : juce::String ("no limit");
        const auto* text = answer.toRawUTF8();
        for (size_t done = 0, size = std::strlen (text); done < size;)
        {
            const auto n = ::write (pipeEnds[1], text + done, size - done);
            if (n <= 0)
                break;
            done += (size_t) n;
        }
        ::_exit (0);
    }

    ::close (pipeEnds[1]);
    juce::MemoryOutputStream answer;
    char buffer[512];
    for (;;)
    {
        const auto n = ::read (pipeEnds[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        answer.write (buffer, (size_t) n);
    }
    ::close (pipeEnds[0]);

    int status = 0;
    ::waitpid (child, &status, 0);
    if (! WIFEXITED (status))
        return "child ended by signal " + juce::String (WTERMSIG (status));
    return answer.toUTF8();
}
} // namespace testfiles
