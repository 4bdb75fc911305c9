/*
 * Draws a web address that lights up under the pointer and opens on release. The shown text is
 * derived from url each time, while the click uses url unchanged.
 */
#include "corla/WebLink.h"

#include "corla/Fonts.h"
#include "corla/HoverTint.h"
#include "corla/Palette.h"

namespace corla
{
// One function shared by all links, so replacing it affects every link at once. An empty function
// turns clicks into no-ops.
std::function<bool (const juce::URL&)> WebLink::openInBrowser = [] (const juce::URL& address)
{
    return address.launchInDefaultBrowser();
};

WebLink::WebLink (const juce::String& address, float height)
    : url (address), fontHeight (height)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setTitle (url);
    hover.onChange = [this] { repaint(); };
}

juce::String WebLink::getShownText() const
{
    auto shown = url;
    // Strips repeatedly, so "page//" shows as "page". A text of slashes alone ends up empty, which
    // stops the loop.
    while (shown.endsWithChar ('/'))
        shown = shown.dropLastCharacters (1);
    return shown;
}

int WebLink::getTextWidth() const
{
    return juce::roundToInt (Fonts::regular (fontHeight).getStringWidthFloat (getShownText())) + 2;
}

void WebLink::paint (juce::Graphics& g)
{
    g.setFont (Fonts::regular (fontHeight));
    g.setColour (hoverTint (*this, Palette::text, hover.value));
    g.drawText (getShownText(), getLocalBounds().toFloat(), juce::Justification::centred, false);
}

void WebLink::mouseEnter (const juce::MouseEvent&) { hover.setTarget (true); }
void WebLink::mouseExit (const juce::MouseEvent&)  { hover.setTarget (false); }

void WebLink::mouseUp (const juce::MouseEvent& e)
{
    if (getLocalBounds().contains (e.getPosition()) && url.isNotEmpty() && openInBrowser != nullptr)
        openInBrowser (juce::URL (url));
}
} // namespace corla
