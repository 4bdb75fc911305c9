// GoogleTest entry point shared by every test executable. The thread running main becomes JUCE's
// message thread, so tests can pump timers and async calls with runDispatchLoopUntil.
#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <unistd.h>

#if AMBY_GUI_TESTS
 #include <X11/Xlib.h>   // last: its macros clash with JUCE names

namespace
{
// A bare Xvfb has no window manager; some atoms JUCE asks for raise BadAtom, and Xlib's default
// handler would end the process.
int forgivingXErrorHandler (Display*, XErrorEvent*) { return 0; }
}
#endif

namespace
{
/** Removes the lock files of the claim names this test process used (they carry its id). */
void removeOwnClaimFiles()
{
    const auto pid = juce::String ((int) ::getpid());
    for (auto dir : { "/var/tmp", "/tmp", "~/Library/Caches/com.juce.locks", "/tmp/com.juce.locks" })
        for (auto name : { "AmbyTest-", "AmbySyncTest-" })
            juce::File (dir).getChildFile (name + pid).deleteFile();
}
} // namespace

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
   #if AMBY_GUI_TESTS
    XSetErrorHandler (forgivingXErrorHandler);
   #endif
    juce::ScopedJuceInitialiser_GUI juceInit;
    const int rc = RUN_ALL_TESTS();
    removeOwnClaimFiles();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    return rc;
}
