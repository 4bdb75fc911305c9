// GoogleTest entry point shared by every test executable. The thread running main becomes JUCE's
// message thread, so tests can pump timers and async calls with runDispatchLoopUntil.
#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#if AMBY_GUI_TESTS
 #include <cstdlib>
 #include <cstring>
 #include <string>
 #include <fcntl.h>
 #include <sys/file.h>
 #include <unistd.h>
 #include <X11/Xlib.h>   // last: its macros clash with JUCE names

namespace
{
// A bare Xvfb has no window manager; some atoms JUCE asks for raise BadAtom, and Xlib's default
// handler would end the process.
int forgivingXErrorHandler (Display*, XErrorEvent*) { return 0; }

/** A GUI test needs a display and a pointer of its own. Under the test command, ctest hands each
    one a display of its pool (tests/xdisplays.sh): "id:<number>,slots:1". Started any other way,
    GUI test processes share the one display they are given, so they take turns: each waits for a
    lock beside the test executables for as long as it runs (the lock goes with the process). */
void takeDisplay()
{
    if (const char* given = std::getenv ("CTEST_RESOURCE_GROUP_0_DISPLAYS"))
    {
        const std::string text (given);
        const auto start = text.find ("id:");
        if (start != std::string::npos)
        {
            const auto number = text.substr (start + 3, text.find (',', start) - start - 3);
            ::setenv ("DISPLAY", (":" + number).c_str(), 1);
            return;
        }
    }

    char path[4096] = {};
    const auto length = ::readlink ("/proc/self/exe", path, sizeof (path) - 1);
    if (length <= 0)
        return;
    std::string lockPath (path, (size_t) length);
    lockPath = lockPath.substr (0, lockPath.rfind ('/') + 1) + ".display.lock";
    const int fd = ::open (lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd >= 0)
        ::flock (fd, LOCK_EX);   // held until the process ends
}
}
#endif

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
   #if AMBY_GUI_TESTS
    if (! ::testing::GTEST_FLAG (list_tests))
        takeDisplay();
    XSetErrorHandler (forgivingXErrorHandler);
   #endif
    juce::ScopedJuceInitialiser_GUI juceInit;
    const int rc = RUN_ALL_TESTS();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    return rc;
}
