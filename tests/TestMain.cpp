// GoogleTest entry point shared by every test executable. The thread running main becomes JUCE's
// message thread, so tests can pump timers and async calls with runDispatchLoopUntil.
#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#if AMBY_GUI_TESTS
 #include <X11/Xlib.h>   // last: its macros clash with JUCE names

namespace
{
// A bare Xvfb has no window manager; some atoms JUCE asks for raise BadAtom, and Xlib's default
// handler would end the process.
int forgivingXErrorHandler (Display*, XErrorEvent*) { return 0; }
}
#endif

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
   #if AMBY_GUI_TESTS
    XSetErrorHandler (forgivingXErrorHandler);
   #endif
    juce::ScopedJuceInitialiser_GUI juceInit;
    const int rc = RUN_ALL_TESTS();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    return rc;
}
