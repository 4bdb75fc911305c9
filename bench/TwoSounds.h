#pragma once
// Two sounds for the benchmarks that put whole sounds on the simulated amp in turn: a folder of
// their own with A.thrl6p and B.thrl6p, different in every group, so that each time the amp has a
// whole sound to take.

#include "tests/core/ToneFixtures.h"
#include "thr/PresetFile.h"
#include "thr/ToneModel.h"

#include <juce_core/juce_core.h>

#include <array>
#include <cstdlib>
#include <string>

namespace benchsounds
{
struct TwoSounds
{
    explicit TwoSounds (const char* folderPrefix)
    {
        auto pattern = (juce::File::getSpecialLocation (juce::File::tempDirectory).getFullPathName()
                        + "/" + folderPrefix + "-XXXXXX").toStdString();
        if (::mkdtemp (pattern.data()) != nullptr)
            folder = juce::File (juce::String (pattern));
        tones[0] = tonefixtures::makeTone ("THR10_Brit", "Phaser", "TapeEcho", "LargePlate1");
        tones[1] = tonefixtures::makeTone ("THR10C_Mini", "L6Flanger", "L6DigitalDelay", "SmallRoom1");
        for (auto& g : thr::toneGroups())
            if (g.name != "THRGroupCab")
                for (auto key : { "Drive", "Level", "Decay", "Freq" })
                    if (tonefixtures::group (tones[1], g.name.toRawUTF8()).hasProperty (key))
                        tonefixtures::group (tones[1], g.name.toRawUTF8()).setProperty (key, 0.77);
        files[0] = folder.getChildFile ("A.thrl6p");
        files[1] = folder.getChildFile ("B.thrl6p");
        thr::writePresetFile (files[0], "A", tones[0]);
        thr::writePresetFile (files[1], "B", tones[1]);
    }

    ~TwoSounds() { folder.deleteRecursively(); }

    juce::File folder;
    std::array<juce::var, 2> tones;
    std::array<juce::File, 2> files;
};
} // namespace benchsounds
