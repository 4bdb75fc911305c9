// The diagnostic log a user switches on with AMBY_CONTROL_LOG: which file the variable names, and
// that the link then writes its conversation there.

#include "HarnessFixture.h"

#include <gtest/gtest.h>

using namespace synctest;

TEST (DiagnosticLog, TheVariableNamesTheFile)
{
    const auto cwd = juce::File::getCurrentWorkingDirectory();
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);

    struct Case { const char* value; juce::File expected; };
    const Case cases[] {
        { "",                  {} },
        { "   ",               {} },
        { "/tmp/amby.log",     juce::File ("/tmp/amby.log") },
        { "logs/amby.log",     cwd.getChildFile ("logs/amby.log") },
        { "~/amby.log",        home.getChildFile ("amby.log") },
        { " /tmp/spaced.log ", juce::File ("/tmp/spaced.log") },
    };
    for (auto const& c : cases)
        EXPECT_EQ (AmpSync::logFileFrom (c.value), c.expected) << "\"" << c.value << "\"";
}

TEST (DiagnosticLog, TheLinkWritesItsConversationThere)
{
    juce::TemporaryFile log (".log");
    auto& settings = AmpSync::linkSettings();
    const auto saved = settings.logFile;
    settings.logFile = log.getFile();

    {
        SyncHarness t;
        settings.logFile = saved;
        ASSERT_TRUE (t.connect());
    }

    const auto text = log.getFile().loadFileAsString();
    EXPECT_TRUE (text.isNotEmpty());
    EXPECT_TRUE (text.containsIgnoreCase ("connected")) << text.substring (0, 400);
}
