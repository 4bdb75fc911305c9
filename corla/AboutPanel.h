#pragma once
// The About page: a full-window panel with the maker's logo, the product's name and version, a
// link to the maker's web page, the libraries the product is built on and a link to their licence
// texts. A click anywhere on it or Escape closes it; the licence page opens over it.

#include "corla/LicensesView.h"
#include "corla/Logo.h"
#include "corla/TextLink.h"
#include "corla/WebLink.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>
#include <vector>

namespace corla
{
class AboutPanel : public juce::Component
{
public:
    /** What the page shows. */
    struct Info
    {
        juce::String name;                              // the product's name, as the title
        juce::String version;                           // shown after "Version "
        juce::StringArray dependencies;                 // one line per library
        juce::String dependenciesTitle { "Dependencies:" };
        juce::String webLink;                           // the maker's web page; empty: no link
        juce::String licences;                          // the licence texts; empty: no licence page
    };

    /** Builds the page hidden. */
    explicit AboutPanel (Info info);
    ~AboutPanel() override;

    /** Shows the page on its first page (any open licence page closed), in front, with the
        keyboard focus. */
    void open();

    /** Shows the licence page over this one (does nothing without licence text). */
    void showLicences();

    /** The height of the centred block of logo, texts and links. */
    int getBlockHeight() const;

    /** One line of text that paint draws: centred across the panel in its row. */
    struct TextRow
    {
        juce::String text;
        juce::Font font;
        juce::Colour colour;
        juce::Rectangle<int> area;
    };

    /** The block's text rows at the panel's current size, top to bottom. */
    std::vector<TextRow> getTextRows() const;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** A click anywhere closes the page, the logo included; clicks on its links stay with the
        links. */
    void mouseUp (const juce::MouseEvent&) override;

    /** Escape without modifiers closes the page; other keys go on. */
    bool keyPressed (const juce::KeyPress&) override;

    const Info info;
    Logo logo;
    WebLink webLink;
    TextLink licencesLink { "Licenses" };
    std::unique_ptr<LicensesView> licencesView;

private:
    struct Rows
    {
        juce::Rectangle<int> logo, title, version, webLink, dependenciesTitle, licences;
        std::vector<juce::Rectangle<int>> dependencies;
    };

    Rows layoutRows() const;
    bool hasDependenciesTitle() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AboutPanel)
};
} // namespace corla
