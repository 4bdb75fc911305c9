#pragma once
// The product facts the editor shows about itself: name, version, the maker's web page (none yet), the
// libraries the build really uses and their licence texts, gathered for the About panel.

#include "corla/AboutPanel.h"

#include <juce_core/juce_core.h>

struct ProductInfo
{
    /** The name as the editor's titles show it. */
    static constexpr const char* name = "AMBY CONTROL";

    /** The maker's web page for the plug-in; empty until one exists, and then the About page shows
        no link. (The LV2 URI is a name, not a page: it stays as hosts have stored it.) */
    static constexpr const char* webPage = "";

    /** The version this build was made as ("0.1.5"). */
    static juce::String version();

    /** The framework and SDK versions this build was compiled against, e.g. "JUCE 7.0.5" and
        "Steinberg VST3 SDK 3.7.2". */
    static juce::StringArray dependencies();

    /** The licence texts compiled into the plug-in; empty when the build carries none. */
    static juce::String licences();

    /** Everything above, as the About panel takes it. */
    static corla::AboutPanel::Info aboutInfo();
};
