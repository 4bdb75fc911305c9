// The About page: its block of rows and how it shrinks, where its texts land at 100 % and at the
// editor's 150 %, the web link (shown without its trailing slash, opened through a stand-in for
// the browser; no link at all without an address), the licence page with its keyboard handling, and the info button.
#include "corla/AboutPanel.h"
#include "corla/Fonts.h"
#include "corla/InfoButton.h"
#include "corla/LookAndFeel.h"
#include "corla/Palette.h"
#include "plugin/ProductInfo.h"
#include "tests/gui/WidgetHarness.h"
#include "CorlaLicenses.h"

#include <pluginterfaces/vst/vsttypes.h>
#include <gmock/gmock.h>
#include <climits>

using namespace lookprobe;
using namespace widgettest;
using corla::AboutPanel;
using corla::Palette;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace
{
constexpr const char* address = "https://dorn-audio.example/amby-control/";

/** Enough lines of text that the licence page must scroll. */
juce::String longText()
{
    juce::String text;
    for (int i = 1; i <= 300; ++i)
        text << "Licence line " << i << "\n";
    return text;
}

AboutPanel::Info makeInfo (int dependencies, bool title, bool web, bool licences)
{
    AboutPanel::Info info;
    info.name = "AMBY CONTROL";
    info.version = "0.1.5";
    for (int i = 0; i < dependencies; ++i)
        info.dependencies.add ("Library " + juce::String (i + 1) + " 1.2.3");
    info.dependenciesTitle = title ? "Dependencies:" : "";
    info.webLink = web ? address : "";
    info.licences = licences ? longText() : juce::String();
    return info;
}

/** Puts every address a link opens into a list instead of a browser. */
struct BrowserStandIn
{
    BrowserStandIn()
    {
        corla::WebLink::openInBrowser = [this] (const juce::URL& url)
        {
            opened.push_back (url.toString (true).toStdString());
            return true;
        };
    }

    ~BrowserStandIn() { corla::WebLink::openInBrowser = previous; }

    std::function<bool (const juce::URL&)> previous = corla::WebLink::openInBrowser;
    std::vector<std::string> opened;
};

/** The bounding box of every pixel in area that differs from the background by more than a
    trace of anti-aliasing. */
juce::Rectangle<int> inkIn (const juce::Image& image, juce::Rectangle<int> area, juce::Colour background = Palette::background)
{
    int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
    area = area.getIntersection (image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (! near (image.getPixelAt (x, y), background, 12))
            {
                left = juce::jmin (left, x);
                right = juce::jmax (right, x + 1);
                top = juce::jmin (top, y);
                bottom = juce::jmax (bottom, y + 1);
            }
    return left > right ? juce::Rectangle<int>() : juce::Rectangle<int> (left, top, right - left, bottom - top);
}

juce::Rectangle<int> scaled (juce::Rectangle<int> r, float s)
{
    return r.toFloat().transformedBy (juce::AffineTransform::scale (s)).getSmallestIntegerContainer();
}

struct AboutFixture : ::testing::Test
{
    FixedHue<corla::LookAndFeel> lookAndFeel { 0.6f };
    BrowserStandIn browser;

    /** A panel the size of the editor's content, as the main panel places it. */
    std::unique_ptr<AboutPanel> makePanel (AboutPanel::Info info)
    {
        auto panel = std::make_unique<AboutPanel> (std::move (info));
        panel->setLookAndFeel (&lookAndFeel);
        panel->setBounds (0, 0, 1100, 680);
        return panel;
    }

    void TearDown() override
    {
        EXPECT_THAT (browser.opened, IsEmpty()) << "a test opened an address it did not expect";
    }
};

/** A key as the window hands it on while target holds the keyboard: to target, then to each of its
    parents in turn until one uses it. Where the keyboard is, the tests check where it is given;
    the keys themselves do not go through the X server, which without a window manager may move
    a window's focus at any moment of a loaded run. */
bool typeInto (juce::Component& target, const juce::KeyPress& key)
{
    for (auto* c = &target; c != nullptr; c = c->getParentComponent())
        if (c->keyPressed (key))
            return true;
    return false;
}

const juce::KeyPress escape (juce::KeyPress::escapeKey);
const juce::KeyPress shiftEscape (juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0);
} // namespace

TEST_F (AboutFixture, BlockShrinksWithWhatItShows)
{
    struct Case { const char* what; int dependencies; bool title, web, licences; int height; };
    const Case cases[] = {
        { "two libraries, web link and licences", 2, true, true, true, 259 },
        { "no licence text", 2, true, true, false, 229 },
        { "no web link", 2, true, false, true, 239 },
        { "neither", 2, true, false, false, 209 },
        { "no libraries: no title row either", 0, true, true, true, 202 },
        { "libraries without a title", 2, false, true, true, 240 },
        { "one library", 1, true, true, true, 240 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto panel = makePanel (makeInfo (c.dependencies, c.title, c.web, c.licences));
        ASSERT_EQ (panel->getBlockHeight(), c.height);
        EXPECT_FALSE (panel->isVisible()) << "built hidden";

        const int top = (680 - c.height) / 2;
        const auto& logo = panel->logo;
        ASSERT_GT (logo.bounds.getHeight(), 0.0f);
        const int logoWidth = juce::roundToInt (64.0f * logo.bounds.getWidth() / logo.bounds.getHeight());
        EXPECT_EQ (logo.getBounds(), juce::Rectangle<int> ((1100 - logoWidth) / 2, top, logoWidth, 64));

        // Title, version, then (after the link and a gap) the dependency rows, 19 high each.
        const auto rows = panel->getTextRows();
        ASSERT_EQ (rows.size(), (size_t) (2 + c.dependencies + (c.title && c.dependencies > 0 ? 1 : 0)));
        EXPECT_EQ (rows[0].area, juce::Rectangle<int> (0, top + 92, 1100, 24));
        EXPECT_EQ (rows[0].text, "AMBY CONTROL");
        EXPECT_EQ (rows[1].area, juce::Rectangle<int> (0, top + 116, 1100, 22));
        EXPECT_EQ (rows[1].text, "Version 0.1.5");
        int y = top + 152 + (c.web ? 20 : 0);
        for (size_t i = 2; i < rows.size(); ++i, y += 19)
            EXPECT_EQ (rows[i].area, juce::Rectangle<int> (0, y, 1100, 19)) << rows[i].text;
        if (rows.size() > 2)
        {
            EXPECT_EQ (rows[2].text, c.title ? "Dependencies:" : "Library 1 1.2.3");
        }

        EXPECT_EQ (panel->webLink.isVisible(), c.web);
        if (c.web)
        {
            const int w = panel->webLink.getTextWidth();
            EXPECT_EQ (panel->webLink.getBounds(), juce::Rectangle<int> ((1100 - w) / 2, top + 138, w, 20));
        }

        EXPECT_EQ (panel->findChildWithID ("licensesLink") != nullptr, c.licences);
        EXPECT_EQ (panel->findChildWithID ("licensesView") != nullptr, c.licences);
        EXPECT_EQ (panel->licencesView != nullptr, c.licences);
        if (c.licences)
        {
            const int w = juce::roundToInt (corla::Fonts::regular (13.0f).getStringWidthFloat ("Licenses")) + 12;
            EXPECT_EQ (panel->licencesLink.getBounds(), juce::Rectangle<int> ((1100 - w) / 2, top + c.height - 20, w, 20));
            EXPECT_EQ (panel->licencesView->getBounds(), panel->getLocalBounds());
            EXPECT_FALSE (panel->licencesView->isVisible());
        }
        panel->setLookAndFeel (nullptr);
    }
}

TEST_F (AboutFixture, TextsLandInTheirRowsAtEveryScale)
{
    // The product's own page, and the same page given an address: the link then takes a row of
    // its own between the version and the libraries.
    struct Case { const char* what; bool web; int height; const char* artefact; };
    const Case cases[] = {
        { "the product's page", false, 239, "AboutPanel" },
        { "with a web address", true, 259, "AboutPanel-link" },
    };

    std::unique_ptr<AboutPanel> panel;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto info = ProductInfo::aboutInfo();
        if (c.web)
            info.webLink = address;
        if (panel != nullptr)
            panel->setLookAndFeel (nullptr);
        panel = makePanel (info);
        panel->setVisible (true);
        ASSERT_EQ (panel->getBlockHeight(), c.height);
        EXPECT_EQ (panel->webLink.isVisible(), c.web);
        const auto rows = panel->getTextRows();
        const int top = (680 - c.height) / 2;
        const int gapTop = top + 138 + (c.web ? 20 : 0);
        ASSERT_EQ (rows.size(), 5u);

        // The editor shows the panel at 150 % by scaling it as a whole; its layout stays in base pixels.
        for (const float s : { 1.0f, 1.5f })
        {
            SCOPED_TRACE (s);
            const auto image = snapshot (*panel, s);
            saveArtefact (image, juce::String (c.artefact) + (s == 1.0f ? "" : "-150"));

            const juce::Colour colours[] = { Palette::strong, Palette::text, Palette::text, Palette::muted, Palette::muted };
            for (size_t i = 0; i < rows.size(); ++i)
            {
                SCOPED_TRACE (rows[i].text);
                const auto band = scaled (rows[i].area, s);
                const auto ink = inkIn (image, band);
                ASSERT_FALSE (ink.isEmpty());
                EXPECT_NEAR (ink.getCentreX(), 550.0f * s, 2.0f * s) << "centred across the panel";
                EXPECT_TRUE (band.contains (ink)) << "inside its own row";
                EXPECT_TRUE (near (brightest (image, band), colours[i], 10)) << brightest (image, band).toDisplayString (false);
            }

            // The logo above the title, nothing in the gap under the version or the link, the hint
            // at the bottom.
            EXPECT_FALSE (inkIn (image, scaled ({ 0, top, 1100, 64 }, s)).isEmpty());
            EXPECT_TRUE (inkIn (image, scaled ({ 0, top + 64, 1100, 28 }, s).reduced (0, 1)).isEmpty());
            EXPECT_TRUE (inkIn (image, scaled ({ 0, gapTop, 1100, 14 }, s).reduced (0, 1)).isEmpty());
            const auto hint = scaled ({ 0, 644, 1100, 36 }, s);
            EXPECT_NEAR (inkIn (image, hint, Palette::background).getCentreX(), 550.0f * s, 2.0f * s);
            EXPECT_TRUE (near (brightest (image, hint), Palette::background.overlaidWith (Palette::muted.withMultipliedAlpha (0.7f)), 8));

            // The links draw their whole text inside their own bounds: a wrong text width would cut
            // it at the component's edge. Compare with the same text drawn freely.
            for (auto* link : { (juce::Component*) &panel->webLink, (juce::Component*) &panel->licencesLink })
            {
                if (! link->isVisible())
                    continue;

                const auto bounds = scaled (link->getBounds(), s);
                const auto ink = inkIn (image, bounds.expanded (20, 0));
                ASSERT_FALSE (ink.isEmpty());
                EXPECT_TRUE (bounds.contains (ink));
                EXPECT_NEAR (ink.getCentreX(), 550.0f * s, 2.0f * s);

                const auto text = link == &panel->webLink ? panel->webLink.getShownText() : panel->licencesLink.text;
                auto free = canvas (juce::roundToInt (1100 * s), juce::roundToInt (40 * s), Palette::background);
                {
                    juce::Graphics g (free);
                    g.addTransform (juce::AffineTransform::scale (s));
                    g.setFont (corla::Fonts::regular (13.0f));
                    g.setColour (Palette::text);
                    g.drawText (text, juce::Rectangle<float> (0.0f, 0.0f, 1100.0f, 40.0f), juce::Justification::centred, false);
                }
                EXPECT_NEAR (ink.getWidth(), inkIn (free, free.getBounds()).getWidth(), 1) << text;
            }
        }
    }

    panel->showLicences();
    saveArtefact (snapshot (*panel), "AboutPanel-licenses");
    saveArtefact (snapshot (*panel, 1.5f), "AboutPanel-licenses-150");
    panel->setLookAndFeel (nullptr);
}

TEST_F (AboutFixture, WebLinkShowsAddressWithoutSlashAndOpensItWhole)
{
    struct Case { const char* url; const char* shown; };
    const Case cases[] = {
        { "https://dorn-audio.example/amby-control/", "https://dorn-audio.example/amby-control" },
        { "https://dorn-audio.example//", "https://dorn-audio.example" },
        { "https://dorn-audio.example/a?b=c", "https://dorn-audio.example/a?b=c" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.url);
        corla::WebLink link (c.url, 13.0f);
        EXPECT_EQ (link.getShownText(), c.shown);
        EXPECT_EQ (link.getTitle(), c.url);
        EXPECT_EQ (link.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
        EXPECT_EQ (link.getTextWidth(), juce::roundToInt (corla::Fonts::regular (13.0f).getStringWidthFloat (c.shown)) + 2);
    }

    // On the page: a click on the link opens the address with its slash and leaves the page open;
    // a press that ends outside the link opens nothing; a click beside it closes the page.
    auto panel = makePanel (makeInfo (2, true, true, true));
    OnScreen screen (*panel);
    const auto link = panel->webLink.getBounds();

    screen.click (link.getCentre());
    EXPECT_THAT (browser.opened, ElementsAre (address));
    EXPECT_TRUE (panel->isVisible());
    browser.opened.clear();

    screen.move (link.getCentre());
    screen.press (link.getCentre());
    screen.drag (link.getCentre() + juce::Point<int> (0, 40));
    screen.release (link.getCentre() + juce::Point<int> (0, 40));
    EXPECT_THAT (browser.opened, IsEmpty());
    EXPECT_TRUE (panel->isVisible()) << "the release belongs to the link, not to the page";

    // Anywhere else closes the page: the empty area, the texts, the logo.
    for (const auto p : { juce::Point<int> (100, 100), panel->getTextRows()[0].area.getCentre(),
                          panel->logo.getBounds().getCentre() })
    {
        SCOPED_TRACE (p.toString());
        panel->open();
        ASSERT_TRUE (panel->isVisible());
        screen.click (p);
        EXPECT_FALSE (panel->isVisible());
    }
    EXPECT_THAT (browser.opened, IsEmpty());
    panel->setLookAndFeel (nullptr);
}

TEST_F (AboutFixture, WithoutAnAddressNothingIsALink)
{
    // Where the link would stand, the pointer finds the page itself, and a click there closes the
    // page and opens nothing.
    auto bare = makePanel (makeInfo (2, true, false, true));
    OnScreen bareScreen (*bare);
    EXPECT_FALSE (bare->webLink.isVisible());
    const juce::Point<int> where (550, (680 - bare->getBlockHeight()) / 2 + 148);
    EXPECT_EQ (bare->getComponentAt (where), bare.get());
    EXPECT_EQ (bare->getMouseCursor(), juce::MouseCursor (juce::MouseCursor::NormalCursor));
    bareScreen.click (where);
    EXPECT_FALSE (bare->isVisible());
    EXPECT_THAT (browser.opened, IsEmpty());
    bare->setLookAndFeel (nullptr);
}

TEST_F (AboutFixture, LicencePageOpensAtTheTopAndClosesBackToThePage)
{
    auto panel = makePanel (makeInfo (2, true, true, true));
    auto& view = *panel->licencesView;
    auto& text = view.editor;

    EXPECT_EQ (view.findChildWithID ("licensesText"), &text);
    EXPECT_EQ (view.findChildWithID ("licensesBack"), &view.backLink);
    EXPECT_TRUE (text.isEmpty()) << "the text is laid out only when first shown";
    EXPECT_TRUE (text.isReadOnly());
    EXPECT_FALSE (text.isCaretVisible());

    // Layout: 56 header, 48 footer, text 600 wide in the middle, "Back" centred in the footer.
    EXPECT_EQ (text.getBounds(), juce::Rectangle<int> (250, 56, 600, 680 - 56 - 48));
    const int backWidth = juce::roundToInt (corla::Fonts::regular (13.0f).getStringWidthFloat ("Back")) + 12;
    EXPECT_EQ (view.backLink.getBounds(), juce::Rectangle<int> ((1100 - backWidth) / 2, 632 + 13, backWidth, 22));
    view.setSize (500, 300);
    EXPECT_EQ (text.getBounds(), juce::Rectangle<int> (20, 56, 460, 300 - 56 - 48));
    view.setSize (1100, 680);

    OnScreen screen (*panel);
    // Without a window manager the X server gives the keyboard to the window under the pointer, and
    // a late focus event would hand this window's focus back to whatever it had before. The window
    // takes the keyboard for itself, and its focus events are over before the test looks at focus.
    ASSERT_TRUE (panel->isShowing());
    panel->getPeer()->grabFocus();
    ASSERT_TRUE (pumpUntil ([&] { return panel->getPeer()->isFocused(); }));
    lookprobe::pump (100);
    panel->open();
    ASSERT_TRUE (pumpUntil ([&] { return panel->hasKeyboardFocus (false); })) << "the open page takes the keys";

    auto* viewport = view.getTextViewport();
    ASSERT_NE (viewport, nullptr);
    const auto scroll = [viewport] { return viewport->getViewPositionY(); };
    // The scroll bar takes a key at once and moves the text on a later message: settled means the
    // text has caught up with the bar.
    const auto settled = [viewport]
    {
        return viewport->getViewPositionY() == juce::roundToInt (viewport->getVerticalScrollBar().getCurrentRangeStart());
    };

    enum Closing { back, escapeKey };
    for (const auto closing : { back, escapeKey, back })
    {
        SCOPED_TRACE (closing == back ? "Back" : "Escape");
        screen.click (panel->licencesLink.getBounds().getCentre());
        ASSERT_TRUE (view.isVisible());
        EXPECT_EQ (text.getText(), panel->info.licences);
        EXPECT_EQ (text.getCaretPosition(), 0);
        EXPECT_EQ (scroll(), 0) << "the text shows from its beginning";
        EXPECT_TRUE (text.hasKeyboardFocus (false));
        EXPECT_FALSE (panel->licencesLink.hover.target);
        EXPECT_EQ (panel->licencesLink.hover.value, 0.0f) << "the link goes dark at once";

        // The keys scroll at once, without a click into the text first. The scroll bar moves the
        // text on its next message.
        typeInto (text, juce::KeyPress (juce::KeyPress::pageDownKey));
        EXPECT_TRUE (pumpUntil ([&] { return scroll() > 200 && settled(); })) << scroll();
        const auto afterPage = scroll();
        typeInto (text, juce::KeyPress (juce::KeyPress::downKey));
        EXPECT_TRUE (pumpUntil ([&] { return scroll() > afterPage && settled(); }));
        const auto bottom = viewport->getViewedComponent()->getHeight() - viewport->getViewHeight();
        typeInto (text, juce::KeyPress (juce::KeyPress::endKey));
        EXPECT_TRUE (pumpUntil ([&] { return scroll() == bottom; })) << scroll() << " of " << bottom;
        typeInto (text, juce::KeyPress (juce::KeyPress::upKey));
        EXPECT_TRUE (pumpUntil ([&] { return scroll() < bottom; }));

        if (closing == escapeKey)
        {
            typeInto (text, shiftEscape);
            EXPECT_TRUE (view.isVisible()) << "Shift+Escape closes neither page";
            EXPECT_TRUE (panel->isVisible());
            typeInto (text, escape);
        }
        else
        {
            screen.click (view.backLink.getBounds().getCentre());
        }

        EXPECT_FALSE (view.isVisible());
        EXPECT_TRUE (panel->isVisible()) << "closing the licences leaves the About page open";
        EXPECT_TRUE (panel->hasKeyboardFocus (false));
    }

    // Reopening the About page while the licences are open starts on its first page.
    screen.click (panel->licencesLink.getBounds().getCentre());
    ASSERT_TRUE (view.isVisible());
    panel->open();
    EXPECT_FALSE (view.isVisible());
    EXPECT_TRUE (panel->hasKeyboardFocus (false));

    // On the About page itself: Shift+Escape does nothing, Escape closes it.
    typeInto (*panel, shiftEscape);
    EXPECT_TRUE (panel->isVisible());
    typeInto (*panel, escape);
    EXPECT_FALSE (panel->isVisible());
    panel->setLookAndFeel (nullptr);
}

TEST_F (AboutFixture, LicencePageKeys)
{
    // Keys reaching the page itself (focus on the page, not on the text).
    corla::LicensesView view (longText());
    view.setSize (1100, 680);
    int closes = 0;
    view.onClose = [&closes] { ++closes; };
    view.setVisible (true);

    struct Case { const char* what; juce::KeyPress key; bool consumed; bool closed; };
    const Case cases[] = {
        { "Shift+Escape goes on", shiftEscape, false, false },
        { "a letter goes on", juce::KeyPress ('a', {}, 'a'), false, false },
        { "a Command shortcut stays", juce::KeyPress ('w', juce::ModifierKeys::commandModifier, 'w'), true, false },
        { "Escape closes", escape, true, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_EQ (view.keyPressed (c.key), c.consumed);
        EXPECT_EQ (view.isVisible(), ! c.closed);
        EXPECT_EQ (closes, c.closed ? 1 : 0);
    }
}

TEST_F (AboutFixture, InfoButtonLightsTowardsTheAccentAndClicksOnRelease)
{
    corla::InfoButton button;
    button.setLookAndFeel (&lookAndFeel);
    button.setSize (17, 17);
    int clicks = 0;
    button.onClick = [&clicks] { ++clicks; };
    EXPECT_EQ (button.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
    EXPECT_DOUBLE_EQ (button.hover.seconds, 0.2);

    // At scale 4: the ring passes through (34, 4) (top of the circle); the "?" sits in the middle.
    const juce::Point<int> ring { 34, 4 };
    const auto atRest = snapshot (button, 4.0f, Palette::background);
    EXPECT_TRUE (pixelIs (atRest, ring.x, ring.y, Palette::icon, 8));
    const auto mark = inkIn (atRest, juce::Rectangle<int> (0, 0, 36, 36).withCentre ({ 34, 34 }));
    ASSERT_FALSE (mark.isEmpty());
    EXPECT_NEAR (mark.getCentreX(), 34, 2);
    EXPECT_NEAR (mark.getCentreY(), 34, 2);
    EXPECT_NEAR (mark.getHeight(), 4 * 0.6 * 17 * 0.72, 8) << "a cap-height \"?\" in a font of 0.6 of the size";
    saveArtefact (atRest, "InfoButton");

    OnScreen screen (button);
    screen.move ({ 8, 8 });
    EXPECT_TRUE (settlesAt (button.hover, 1.0f));
    const auto lit = snapshot (button, 4.0f, Palette::background);
    EXPECT_TRUE (pixelIs (lit, ring.x, ring.y, lookAndFeel.accent (0.85f), 8));
    saveArtefact (lit, "InfoButton-hover");

    screen.move ({ 40, 8 });
    EXPECT_TRUE (settlesAt (button.hover, 0.0f));
    EXPECT_TRUE (pixelIs (snapshot (button, 4.0f, Palette::background), ring.x, ring.y, Palette::icon, 8));

    screen.click ({ 8, 8 });
    EXPECT_EQ (clicks, 1);
    screen.press ({ 8, 8 });
    screen.drag ({ 30, 8 });
    screen.release ({ 30, 8 });
    EXPECT_EQ (clicks, 1) << "a press that ends outside is no click";
    button.setLookAndFeel (nullptr);
}

TEST (ProductInfo, AboutPageNamesThisBuild)
{
    const auto info = ProductInfo::aboutInfo();
    EXPECT_EQ (info.name, "AMBY CONTROL");
    EXPECT_EQ (info.version, JucePlugin_VersionString);
    EXPECT_TRUE (info.webLink.isEmpty()) << "an address that cannot open: " << info.webLink;
    EXPECT_EQ (info.dependenciesTitle, "Dependencies:");

    // The framework's own version text ("JUCE v7.0.5") and the SDK's ("VST 3.7.2") agree with
    // the lines built from the version numbers.
    ASSERT_EQ (info.dependencies.size(), 2);
    EXPECT_EQ ("JUCE v" + info.dependencies[0].fromFirstOccurrenceOf ("JUCE ", false, false),
               juce::SystemStats::getJUCEVersion());
    EXPECT_EQ ("VST " + info.dependencies[1].fromFirstOccurrenceOf ("Steinberg VST3 SDK ", false, false),
               kVstVersionString);

    // The shipped licence text is complete and belongs to the framework version in use.
    ASSERT_GT (CorlaLicenses::thirdpartylicenses_txtSize, 0);
    EXPECT_EQ (info.licences, juce::String::fromUTF8 (CorlaLicenses::thirdpartylicenses_txt,
                                                      CorlaLicenses::thirdpartylicenses_txtSize));
    EXPECT_TRUE (info.licences.contains (info.dependencies[0])) << "licence text written for another JUCE";

    AboutPanel panel (info);
    EXPECT_EQ (panel.getBlockHeight(), 239);
    EXPECT_FALSE (panel.webLink.isVisible());
}
