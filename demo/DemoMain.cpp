// The demo app's entry point. The plug-in's shared code is built as a plug-in, where the framework's
// application macro is refused; the demo starts its application the way that macro would.

#include "demo/DemoApplication.h"

namespace
{
juce::JUCEApplicationBase* createDemo()
{
    return new ambydemo::DemoApplication();
}
} // namespace

int main (int argc, char* argv[])
{
    juce::JUCEApplicationBase::createInstance = &createDemo;
   #if JUCE_WINDOWS
    // A Windows application's framework reads its arguments from the system's command line.
    juce::ignoreUnused (argc, argv);
    return juce::JUCEApplicationBase::main();
   #else
    return juce::JUCEApplicationBase::main (argc, (const char**) argv);
   #endif
}
