#pragma once
// Runs the independent checker of written preset and backup files (tests/tools/check_archive.py:
// Python's own zlib, base64, json and binascii, no JUCE) on a folder.

#include <juce_core/juce_core.h>

namespace archivecheck
{
struct Outcome
{
    bool started = false;
    int exitCode = -1;
    juce::String output;
};

/** Whether python3 with the modules the checker needs is there; tests skip without it. */
inline bool pythonAvailable()
{
    juce::ChildProcess p;
    return p.start (juce::StringArray { "python3", "-c", "import zlib, base64, json, binascii" })
        && p.waitForProcessToFinish (30000) && p.getExitCode() == 0;
}

inline Outcome checkFolder (juce::File const& folder)
{
    // The source folder comes through the environment (ctest sets it), so that no path of one
    // clone is compiled into the tests.
    const auto sourceDir = juce::SystemStats::getEnvironmentVariable ("AMBY_SOURCE_DIR", {});
    const auto script = juce::File (sourceDir).getChildFile ("tests/tools/check_archive.py");
    Outcome o;
    juce::ChildProcess p;
    o.started = p.start (juce::StringArray { "python3", script.getFullPathName(), folder.getFullPathName() });
    if (o.started)
    {
        o.output = p.readAllProcessOutput();
        p.waitForProcessToFinish (30000);
        o.exitCode = (int) p.getExitCode();
    }
    return o;
}
} // namespace archivecheck
