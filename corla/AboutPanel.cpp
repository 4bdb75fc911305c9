/*
 * Shows a full-size page of centred text with a logo, an optional web link and an optional
 * licences view on top. The page is hidden until open() and hides again on a click or Escape.
 * layoutRows() is the one source of positions: resized() places the child components from it and
 * paint() draws the text from it through getTextRows(), so both agree. Optional parts depend on
 * which fields of info are filled, and getBlockHeight() must count the same parts that
 * layoutRows() hands out.
 */
#include "corla/AboutPanel.h"

#include "corla/Fonts.h"
#include "corla/Palette.h"

namespace corla
{
namespace
{
constexpr int logoZoneHeight = 92;
constexpr int logoHeight = 64;
constexpr int titleHeight = 24;
constexpr int versionHeight = 22;
constexpr int webLinkHeight = 20;
constexpr int gapHeight = 14;
constexpr int lineHeight = 19;
constexpr int licencesRowHeight = 30;
constexpr int licencesLinkHeight = 20;
constexpr int closeHintHeight = 36;
} // namespace

AboutPanel::AboutPanel (Info content)
    : info (std::move (content)),
      logo (Palette::text),
      webLink (info.webLink, 13.0f)
{
    setWantsKeyboardFocus (true);
    setVisible (false);

    logo.setComponentID ("logo");
    webLink.setComponentID ("webLink");
    licencesLink.setComponentID ("licensesLink");

    addAndMakeVisible (logo);
    logo.addMouseListener (this, false);   // the logo lights up under the pointer, but a click on it closes the page too
    addChildComponent (webLink);
    webLink.setVisible (info.webLink.isNotEmpty());

    if (info.licences.isNotEmpty())
    {
        licencesLink.onClick = [this] { showLicences(); };
        addAndMakeVisible (licencesLink);

        licencesView = std::make_unique<LicensesView> (info.licences);
        licencesView->setComponentID ("licensesView");
        // Closing the licences returns the focus to this page so that Escape works here again. The
        // check covers the page being hidden itself, when it cannot take the focus.
        licencesView->onClose = [this]
        {
            if (isShowing())
                grabKeyboardFocus();
        };
        addChildComponent (*licencesView);
    }
}

AboutPanel::~AboutPanel()
{
    logo.removeMouseListener (this);
}

// Hides a licences view left open last time, so the page starts from its own text. The focus is
// taken last because a component must be showing to receive it.
void AboutPanel::open()
{
    if (licencesView != nullptr)
        licencesView->setVisible (false);

    setVisible (true);
    toFront (false);
    grabKeyboardFocus();
}

void AboutPanel::showLicences()
{
    if (licencesView != nullptr)
        licencesView->open();
}

// A title without any dependencies below it is dropped, and so is its row.
bool AboutPanel::hasDependenciesTitle() const
{
    return info.dependenciesTitle.isNotEmpty() && ! info.dependencies.isEmpty();
}

// Sum of the strips that layoutRows() cuts, so a row added there must be added here too or the
// block is off centre and its last rows run short. With a web link, licences, a title and three
// dependencies: 92 + 24 + 22 + 14 + 20 + 30 + 4 x 19 = 278.
int AboutPanel::getBlockHeight() const
{
    return logoZoneHeight + titleHeight + versionHeight + gapHeight
         + (info.webLink.isNotEmpty() ? webLinkHeight : 0)
         + (info.licences.isNotEmpty() ? licencesRowHeight : 0)
         + lineHeight * (info.dependencies.size() + (hasDependenciesTitle() ? 1 : 0));
}

AboutPanel::Rows AboutPanel::layoutRows() const
{
    const auto blockHeight = getBlockHeight();
    // A 278 px block in a 680 px panel starts at 201. In a panel shorter than the block the start
    // is negative, so top and bottom are cut off equally.
    auto block = juce::Rectangle<int> (0, (getHeight() - blockHeight) / 2, getWidth(), blockHeight);

    // The strips are cut from top to bottom, so the order of these steps is the order on screen.
    // Rows of absent parts stay empty rectangles.
    Rows rows;
    rows.logo = block.removeFromTop (logoZoneHeight);
    rows.title = block.removeFromTop (titleHeight);
    rows.version = block.removeFromTop (versionHeight);

    if (info.webLink.isNotEmpty())
        rows.webLink = block.removeFromTop (webLinkHeight);

    block.removeFromTop (gapHeight);

    if (hasDependenciesTitle())
        rows.dependenciesTitle = block.removeFromTop (lineHeight);

    for (int i = 0; i < info.dependencies.size(); ++i)
        rows.dependencies.push_back (block.removeFromTop (lineHeight));

    if (info.licences.isNotEmpty())
        rows.licences = block.removeFromTop (licencesRowHeight);

    return rows;
}

std::vector<AboutPanel::TextRow> AboutPanel::getTextRows() const
{
    const auto rows = layoutRows();
    const auto body = Fonts::regular (13.0f);

    std::vector<TextRow> result;
    result.push_back ({ info.name, Fonts::medium (18.0f).withExtraKerningFactor (0.14f), Palette::strong, rows.title });
    result.push_back ({ "Version " + info.version, body, Palette::text, rows.version });

    if (hasDependenciesTitle())
        result.push_back ({ info.dependenciesTitle, body, Palette::text, rows.dependenciesTitle });

    // layoutRows() makes one row per dependency in the same order, which keeps this index in
    // range.
    for (int i = 0; i < info.dependencies.size(); ++i)
        result.push_back ({ info.dependencies[i], body, Palette::muted, rows.dependencies[(size_t) i] });

    return result;
}

void AboutPanel::paint (juce::Graphics& g)
{
    g.fillAll (Palette::background);

    for (const auto& row : getTextRows())
    {
        g.setFont (row.font);
        g.setColour (row.colour);
        g.drawText (row.text, row.area, juce::Justification::centred, true);
    }

    // The hint sits at the bottom edge, outside the centred block, and its height is not part of
    // getBlockHeight().
    const auto hintHeight = juce::jmin (getHeight(), closeHintHeight);
    g.setFont (Fonts::regular (10.0f).withExtraKerningFactor (0.08f));
    g.setColour (Palette::muted.withMultipliedAlpha (0.7f));
    g.drawText ("click anywhere to close", juce::Rectangle<int> (0, getHeight() - hintHeight, getWidth(), hintHeight),
                juce::Justification::centred, true);
}

void AboutPanel::resized()
{
    const auto rows = layoutRows();
    const auto width = getWidth();

    // Keeps the drawing's proportions at a fixed height: 200 x 100 becomes 128 x 64. A drawing
    // without height gets zero width instead of a division by zero.
    const auto natural = logo.bounds;
    const auto logoWidth = natural.getHeight() > 0.0f
                               ? juce::roundToInt ((float) logoHeight * natural.getWidth() / natural.getHeight())
                               : 0;
    logo.setBounds ((width - logoWidth) / 2, rows.logo.getY(), logoWidth, logoHeight);

    if (info.webLink.isNotEmpty())
    {
        // The link is only as wide as its text, so a click beside it lands on the page and closes
        // it.
        const auto linkWidth = webLink.getTextWidth();
        webLink.setBounds ((width - linkWidth) / 2, rows.webLink.getY(), linkWidth, rows.webLink.getHeight());
    }

    if (info.licences.isNotEmpty())
    {
        const auto linkWidth = licencesLink.getTextWidth() + 12;
        // Sits at the bottom of its 30 px row, leaving 10 px of space above the link.
        licencesLink.setBounds ((width - linkWidth) / 2, rows.licences.getBottom() - licencesLinkHeight,
                                linkWidth, licencesLinkHeight);
    }

    if (licencesView != nullptr)
        licencesView->setBounds (getLocalBounds());
}

void AboutPanel::mouseUp (const juce::MouseEvent&)
{
    setVisible (false);
}

bool AboutPanel::keyPressed (const juce::KeyPress& key)
{
    // Only a plain Escape is consumed; other keys return false and can travel on to the parent.
    if (key.isKeyCode (juce::KeyPress::escapeKey) && ! key.getModifiers().isAnyModifierKeyDown())
    {
        setVisible (false);
        return true;
    }

    return false;
}
} // namespace corla
