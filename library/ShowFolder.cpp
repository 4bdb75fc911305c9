#include "library/ShowFolder.h"

#if JUCE_LINUX || JUCE_BSD
 #include <cerrno>
 #include <sys/syscall.h>
 #include <sys/wait.h>
 #include <unistd.h>
#endif

namespace library
{
#if JUCE_LINUX || JUCE_BSD
namespace
{
/** The program's full path from PATH, or empty. */
juce::String findProgram (juce::String const& name)
{
    for (auto const& dir : juce::StringArray::fromTokens (juce::SystemStats::getEnvironmentVariable ("PATH", "/usr/bin:/bin"), ":", {}))
        if (juce::File::isAbsolutePath (dir))
            if (auto f = juce::File (dir).getChildFile (name); f.existsAsFile() && f.hasReadAccess())
                return f.getFullPathName();
    return {};
}
} // namespace

bool showFolder (juce::File const& folder)
{
    if (! folder.isDirectory())
        return false;

    const auto program = findProgram ("xdg-open");
    if (program.isEmpty())
        return false;

    // Everything the child needs is made before it exists: between fork and exec it only forks
    // again and execs (the grandchild, adopted by init, leaves no process behind to wait for).
    const std::string path = program.toStdString();
    const std::string argument = folder.getFullPathName().toStdString();
    char* const argv[] = { const_cast<char*> (path.c_str()), const_cast<char*> (argument.c_str()), nullptr };
    const auto openLimit = (int) juce::jlimit (256L, 65536L, ::sysconf (_SC_OPEN_MAX));

    const pid_t child = ::fork();
    if (child < 0)
        return false;
    if (child == 0)
    {
        if (::fork() == 0)
        {
            // The file manager gets none of the host's files, sockets or devices.
           #ifdef SYS_close_range
            if (::syscall (SYS_close_range, 3u, ~0u, 0u) != 0)
           #endif
                for (int fd = 3; fd < openLimit; ++fd)
                    ::close (fd);
            ::execv (path.c_str(), argv);
            ::_exit (127);
        }
        ::_exit (0);
    }

    int status = 0;
    while (::waitpid (child, &status, 0) < 0 && errno == EINTR) {}
    return WIFEXITED (status) && WEXITSTATUS (status) == 0;
}
#else
bool showFolder (juce::File const& folder)
{
    if (! folder.isDirectory())
        return false;
    folder.revealToUser();
    return true;
}
#endif
} // namespace library
