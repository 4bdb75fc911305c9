#pragma once
// What the tests that load the built bundles share: where the bundles are, the check that this
// process is cut off from the computer's amplifier and claim, loading an instance through JUCE's
// own hosting, and asking whether the amplifier's claim is held.
//
// The plug-in under test is the bundle a user installs, so it opens the USB port and takes the
// claim on the amplifier like any other instance. This process therefore runs isolated (see
// tests/host/isolated.sh, which ctest uses): no MIDI device is listed and the claim's name lives
// in a network namespace of its own. Without that isolation nothing is loaded and every test fails.
// On Windows the tests run under Wine with a prefix of the build's own (scripts/windows-checks.sh):
// its kernel objects, the claim among them, are that prefix's, and it lists no MIDI device.

#include "tests/TestWait.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <stdlib.h>

#if JUCE_WINDOWS
 #include <juce_audio_devices/juce_audio_devices.h>

 #ifndef NOMINMAX
  #define NOMINMAX
 #endif
 #include <windows.h>
#else
 #include <fcntl.h>
 #include <sys/file.h>
 #include <sys/stat.h>
 #include <sys/wait.h>
 #include <unistd.h>

 #include <alsa/asoundlib.h>   // after JUCE: its macros are not JUCE's business
#endif

#include <memory>
#include <string>
#include <thread>

namespace hosttest
{
inline juce::String vst3Bundle() { return juce::SystemStats::getEnvironmentVariable ("AMBY_VST3_BUNDLE", {}); }
inline juce::String lv2Bundle()  { return juce::SystemStats::getEnvironmentVariable ("AMBY_LV2_BUNDLE", {}); }

/** The plug-in's LV2 URI. */
inline const char* lv2Uri() { return "https://dorn-audio.example/amby-control"; }

#if JUCE_WINDOWS
/** The product's claim, as every instance of the plug-in takes it: a named kernel object. */
inline juce::String claimName() { return "Global\\amby-control.claim.DORN_AmbyControl"; }

/** What is missing for this process to be cut off from the computer's amplifier and claim; empty
    when nothing is. */
inline juce::String isolationProblem()
{
    const auto hint = juce::String (" (run the test under Wine with a prefix of its own, as scripts/windows-checks.sh does)");
    if (GetProcAddress (GetModuleHandleW (L"ntdll.dll"), "wine_get_version") == nullptr)
        return "not under Wine: the plug-in would take the computer's own claim" + hint;
    if (! juce::MidiInput::getAvailableDevices().isEmpty() || ! juce::MidiOutput::getAvailableDevices().isEmpty())
        return "MIDI devices are listed: the plug-in could open the amplifier" + hint;
    return {};
}
#else
/** The folder that is this process's /var/tmp. */
inline juce::File privateVarTmp()
{
    return juce::File (juce::SystemStats::getEnvironmentVariable ("AMBY_ISOLATED_VAR_TMP", {}));
}

/** The product's claim, as every instance of the plug-in takes it: a name in the abstract socket
    namespace, which is this process's own network namespace's. */
inline juce::String claimName() { return "amby-control/claim/DORN_AmbyControl"; }

inline bool sameFolder (const char* a, const char* b)
{
    struct stat sa {}, sb {};
    return ::stat (a, &sa) == 0 && ::stat (b, &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

inline void quietAlsa (const char*, int, const char*, int, const char*, ...) {}

/** What is missing for this process to be cut off from the computer's amplifier and claim; empty
    when nothing is. */
inline juce::String isolationProblem()
{
    const auto hint = juce::String (" (run the test through tests/host/isolated.sh)");

    if (! privateVarTmp().isDirectory() || ! sameFolder ("/var/tmp", privateVarTmp().getFullPathName().toRawUTF8()))
        return "/var/tmp is the computer's own" + hint;

    // The claim's name lives in the network namespace: the computer's own is the one isolated.sh
    // started from.
    const auto outerNet = juce::SystemStats::getEnvironmentVariable ("AMBY_OUTER_NET_NAMESPACE", {});
    if (outerNet.isEmpty() || juce::File ("/proc/self/ns/net").getLinkedTarget().getFileName() == outerNet)
        return "the network namespace is the computer's own: the plug-in would take the amplifier's real claim" + hint;

    // JUCE lists MIDI devices through the ALSA sequencer "default"; with no sequencer configured
    // at all, none can be opened, whatever hardware there is.
    snd_lib_error_set_handler (quietAlsa);
    snd_config_t* node = nullptr;
    const bool configured = snd_config_update() >= 0 && snd_config != nullptr
                         && snd_config_search (snd_config, "seq", &node) >= 0;
    snd_lib_error_set_handler (nullptr);
    if (configured)
        return "the ALSA configuration names a MIDI sequencer: the plug-in could open the amplifier" + hint;

    return {};
}
#endif

struct Isolation : ::testing::Environment
{
    void SetUp() override
    {
        const auto problem = isolationProblem();
        ASSERT_TRUE (problem.isEmpty()) << problem;
    }
};

using testwait::pump;
using testwait::pumpUntil;

/** One instance of the plug-in in one format, loaded as a host loads it. */
struct Loaded
{
    enum class Format { vst3, lv2 };

    explicit Loaded (Format f) : format (f)
    {
        error = isolationProblem();
        if (error.isNotEmpty())
            return;

        juce::OwnedArray<juce::PluginDescription> found;
        if (format == Format::vst3)
        {
            formats.addFormat (new juce::VST3PluginFormat());
            formats.getFormat (0)->findAllTypesForFile (found, vst3Bundle());
        }
       #if JUCE_PLUGINHOST_LV2
        else
        {
            formats.addFormat (new juce::LV2PluginFormat());
            auto& lv2 = *formats.getFormat (0);
            lv2.searchPathsForPlugins (juce::FileSearchPath (juce::File (lv2Bundle()).getParentDirectory().getFullPathName()),
                                       false, false);
            lv2.findAllTypesForFile (found, lv2Uri());
        }
       #endif

        if (found.isEmpty())
        {
            error = "no plug-in found (AMBY_VST3_BUNDLE \"" + vst3Bundle() + "\", AMBY_LV2_BUNDLE \"" + lv2Bundle() + "\")";
            return;
        }
        description = *found[0];
        instance = formats.createPluginInstance (description, 48000.0, 512, error);
    }

    juce::AudioProcessorParameter* param (juce::String const& name) const
    {
        for (auto* p : instance->getParameters())
            if (p->getName (100) == name)
                return p;
        return nullptr;
    }

    Format format;
    juce::AudioPluginFormatManager formats;
    juce::PluginDescription description;
    std::unique_ptr<juce::AudioPluginInstance> instance;
    juce::String error;
};

/** The names of the plug-in's 36 parameters, in the order every host lists them. */
inline const char* const* parameterNames()
{
    static const char* const names[] { "Preset", "Amp Model", "Cabinet", "Guitar Volume", "Audio Volume", "Gain",
                                       "Master", "Bass", "Mid", "Treble", "Comp On", "Comp Sustain", "Comp Level",
                                       "Gate On", "Gate Threshold", "Gate Decay", "Effect On", "Effect Type",
                                       "Effect Mix", "Effect Speed", "Effect Depth", "Effect Pre Delay",
                                       "Effect Feedback", "Echo On", "Echo Type", "Echo Mix", "Echo Time",
                                       "Echo Feedback", "Echo Bass", "Echo Treble", "Reverb On", "Reverb Type",
                                       "Reverb Mix", "Reverb Decay", "Reverb Pre Delay", "Reverb Tone" };
    return names;
}

#if JUCE_WINDOWS
/** Whether anyone holds the claim: its object exists. */
inline bool claimHeld()
{
    const HANDLE h = OpenEventW (SYNCHRONIZE, FALSE, claimName().toWideCharPointer());
    if (h == nullptr)
        return false;
    CloseHandle (h);
    return true;
}
#else
/** Whether every file this process has mapped from inside a bundle of one format (a path holding
    "<suffix>/", as the kernel gives it, links resolved) lies inside the bundle under test, and at
    least one does: no copy of the plug-in from another folder (an installed one, say) stands in
    for the bundle the test names. */
inline ::testing::AssertionResult onlyTheBundleUnderTestIsMapped (juce::String const& suffix, juce::String const& bundle)
{
    juce::String root;
    if (auto* resolved = ::realpath (bundle.toRawUTF8(), nullptr))
    {
        root = juce::String::fromUTF8 (resolved);
        ::free (resolved);
    }
    if (bundle.isEmpty() || ! juce::File (root).isDirectory())
        return ::testing::AssertionFailure() << "no bundle at \"" << bundle << "\"";

    // /proc/self/maps: address, permissions, offset, device, inode, then the path, which may hold spaces.
    juce::StringArray inside, outside;
    for (auto const& line : juce::StringArray::fromLines (juce::File ("/proc/self/maps").loadFileAsString()))
    {
        const auto path = line.fromFirstOccurrenceOf ("/", true, false);
        if (! line.contains (" /") || ! path.contains (suffix + "/"))
            continue;
        (path.startsWith (root + "/") ? inside : outside).addIfNotAlreadyThere (path);
    }

    if (! outside.isEmpty())
        return ::testing::AssertionFailure() << "mapped from elsewhere than " << root << ": " << outside.joinIntoString (", ");
    if (inside.isEmpty())
        return ::testing::AssertionFailure() << "nothing is mapped from " << root;
    return ::testing::AssertionSuccess() << inside.joinIntoString (", ");
}

/** How many sockets are bound to the claim's name, in any process of this network namespace. */
inline int claimHolders()
{
    int holders = 0;
    const auto bound = "@" + claimName();
    for (auto const& line : juce::StringArray::fromLines (juce::File ("/proc/net/unix").loadFileAsString()))
        if (line.endsWith (" " + bound))
            ++holders;
    return holders;
}

/** Whether anyone holds the claim. */
inline bool claimHeld() { return claimHolders() > 0; }
#endif
} // namespace hosttest
