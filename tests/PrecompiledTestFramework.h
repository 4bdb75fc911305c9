#pragma once
// The headers every plug-in, GUI and demo test source includes, parsed once per test executable
// (its precompiled header; see tests/CMakeLists.txt). Sources still include what they use.

#include <juce_audio_processors/juce_audio_processors.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
