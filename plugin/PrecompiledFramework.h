#pragma once
// The framework's headers that nearly every source of the plug-in's shared code includes, parsed
// once per target instead of once per source (the build's precompiled header; see CMakeLists.txt).
// Sources still include what they use: this file only makes that cheaper.

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_extra/juce_gui_extra.h>
