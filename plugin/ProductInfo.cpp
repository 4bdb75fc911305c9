#include "plugin/ProductInfo.h"

#include "CorlaLicenses.h"

// The SDK that JUCE's VST3 client is built with; only its version macros are used here.
#include <pluginterfaces/vst/vsttypes.h>

juce::String ProductInfo::version()
{
    return JucePlugin_VersionString;
}

juce::StringArray ProductInfo::dependencies()
{
    const auto dotted = [] (int major, int minor, int patch)
    {
        return juce::String (major) + "." + juce::String (minor) + "." + juce::String (patch);
    };

    return { "JUCE " + dotted (JUCE_MAJOR_VERSION, JUCE_MINOR_VERSION, JUCE_BUILDNUMBER),
             "Steinberg VST3 SDK " + dotted (kVstVersionMajor, kVstVersionMinor, kVstVersionSub) };
}

juce::String ProductInfo::licences()
{
    // Looked up by name, so that a build without the licence file still links and shows no page.
    int size = 0;
    const auto* data = CorlaLicenses::getNamedResource ("thirdpartylicenses_txt", size);

    if (data == nullptr || size <= 0)
        return {};

    return juce::String::fromUTF8 (data, size);
}

corla::AboutPanel::Info ProductInfo::aboutInfo()
{
    corla::AboutPanel::Info info;
    info.name = name;
    info.version = version();
    info.dependencies = dependencies();
    info.dependenciesTitle = "Dependencies:";
    info.webLink = webPage;
    info.licences = licences();
    return info;
}
