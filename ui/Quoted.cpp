/*
 * Joins the text to two marks that are written as UTF-8 bytes and built once.
 */
#include "ui/Quoted.h"

namespace ambyui
{
juce::String quoted (const juce::String& text)
{
    static const juce::String open (juce::CharPointer_UTF8 ("\xe2\x80\x9c"));
    static const juce::String close (juce::CharPointer_UTF8 ("\xe2\x80\x9d"));
    return open + text + close;
}
}
