#pragma once
// The headers the core tests include, parsed once for the core test executable (its precompiled
// header; see tests/CMakeLists.txt). No graphics module: the core tests build without one.

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_data_structures/juce_data_structures.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
