// Input nested far deeper than any real file, read as a host's worker thread reads it, on a small
// stack: the framework's parsers recurse once per level, so such input must be refused with a
// clear failure before it reaches them, and nothing changes.

#include "plugin/AmbyControlProcessor.h"
#include "tests/SmallStack.h"
#include "tests/TestProcessor.h"
#include "thr/BackupFile.h"
#include "thr/JsonText.h"
#include "thr/PresetFile.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
// Far beyond any limit, and far beyond what a small stack survives without one.
constexpr int levels = 20000;

juce::String repeated (const char* text)
{
    return juce::String::repeatedString (text, levels);
}

juce::MemoryBlock chunkOfText (juce::String const& text)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);
    out.writeInt (0x21324356);
    out.writeInt ((int) text.getNumBytesAsUTF8() + 1);
    out.write (text.toRawUTF8(), text.getNumBytesAsUTF8() + 1);
    return block;
}

juce::MemoryBlock stateOf (AmbyControlProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

struct TempDir
{
    juce::File dir = juce::File::createTempFile ("amby-nested");
    TempDir()  { dir.createDirectory(); }
    ~TempDir() { dir.deleteRecursively(); }
};
} // namespace

TEST (NestedInput, ADeepProjectChunkIsRefusedAndChangesNothing)
{
    const juce::String chunks[] = {
        "<PARAMETERS>" + repeated ("<PARAM>") + repeated ("</PARAM>") + "</PARAMETERS>",
        // Behind a malformed tag, where the parser ends the tag at the quote and reads on.
        "<PARAMETERS><PARAM \"" + repeated ("<PARAM>") + "\"/></PARAMETERS>",
    };

    // The amp is out of reach: the engine's own first read would change the state meanwhile.
    auto unplugged = std::make_unique<thr::SimulatedThr30>();
    unplugged->unplug();
    testsupport::TestProcessor p (std::move (unplugged));
    auto* gain = p.parameters.getParameter ("gain");
    gain->setValueNotifyingHost (0.33f);
    const auto before = stateOf (p);

    for (auto const& text : chunks)
    {
        SCOPED_TRACE (text.substring (0, 40));
        const auto chunk = chunkOfText (text);
        testsupport::onSmallStack ([&] { p.setStateInformation (chunk.getData(), (int) chunk.getSize()); });
        EXPECT_EQ (stateOf (p), before);
    }
}

TEST (NestedInput, DeepFilesAreRefusedWithAClearFailure)
{
    const auto deepList = repeated ("[") + repeated ("]");
    const auto deepText = [&deepList] (const char* before, const char* after) { return before + deepList + after; };
    const auto payload = deepText ("{\"presets\": ", "}");
    const auto deepPayload = thr::toJsonText (thr::makeBackupEnvelope ("Deep", juce::MemoryBlock (payload.toRawUTF8(), payload.getNumBytesAsUTF8()), 0));

    struct Case
    {
        const char* what;
        juce::String content;
        std::function<juce::Result (juce::File const&)> read;
        juce::String failure;   // the start of the failure's text
    };
    const Case cases[] = {
        { "preset file", deepText ("{\"schema\": \"L6Preset\", \"data\": ", "}"),
          [] (juce::File const& f) { thr::PresetSound s; return thr::readPresetFile (f, s); }, "not a JSON file: " },
        { "backup file", deepText ("{\"schema\": \"L6Setlist\", \"meta\": ", "}"),
          [] (juce::File const& f) { std::vector<thr::SetlistPreset> s; return thr::readBackupFile (f, s); }, "not a JSON file: " },
        { "backup payload", deepPayload,
          [] (juce::File const& f) { std::vector<thr::SetlistPreset> s; return thr::readBackupFile (f, s); }, "damaged file (JSON): " },
    };

    TempDir temp;
    for (auto const& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto file = temp.dir.getChildFile ("deep");
        ASSERT_TRUE (file.replaceWithText (c.content));

        juce::Result result = juce::Result::ok();
        testsupport::onSmallStack ([&] { result = c.read (file); });
        EXPECT_TRUE (result.getErrorMessage().startsWith (c.failure)) << result.getErrorMessage();
        EXPECT_TRUE (result.getErrorMessage().endsWith ("error: Nesting too deep")) << result.getErrorMessage();
    }
}
