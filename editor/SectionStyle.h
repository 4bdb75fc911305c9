#pragma once
// The look shared by the editor's framed sections and the system page: how a box title is drawn
// and how a type or settings menu is styled.

#include <juce_gui_basics/juce_gui_basics.h>

/** Draws a section title centred on centreX, its 18-pixel line starting at top. */
void paintSectionTitle (juce::Graphics& g, const juce::String& text, float centreX, float top);

/** Centred text in Palette::strong, the arrow in Palette::icon, the pointing-hand cursor. */
void styleMenu (juce::ComboBox& box);
