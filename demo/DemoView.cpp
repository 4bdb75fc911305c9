/*
 * Keeps one editor and the amp strip side by side and derives the view's size from the editor's.
 * The rig's two callbacks drive a replacement: the first stores zoom and drawers and drops the
 * editor, the second builds another from the stored values. The view listens to the editor, so
 * whatever resizes it ends in layout(), which fits the strip and the view around it.
 */
#include "demo/DemoView.h"

#include "corla/Palette.h"
#include "demo/DemoRig.h"

namespace ambydemo
{
namespace
{
constexpr int baseHeight = AmbyControlEditor::baseHeight;
constexpr float smallestScale = 0.75f;   // the editor's own lower limit: 825 × 510
}

DemoView::DemoView (DemoRig& r)
    : strip (r), rig (r)
{
    setOpaque (true);
    addAndMakeVisible (strip);
    makeEditor (1.0f, false, false);

    rig.beforeProcessorGoes = [this]
    {
        // Read before dropEditor(), because getScale() answers 1 once there is no editor.
        keptScale = getScale();
        keptScopes = editor != nullptr && editor->panel.scopesShown;
        keptLibrary = editor != nullptr && editor->panel.libraryShown;
        dropEditor();
    };
    rig.afterProcessorCame = [this] { makeEditor (keptScale, keptScopes, keptLibrary); };
}

DemoView::~DemoView()
{
    // Both callbacks capture this, so they are cleared before the view goes.
    rig.beforeProcessorGoes = nullptr;
    rig.afterProcessorCame = nullptr;
    dropEditor();
}

float DemoView::getScale() const noexcept
{
    return editor != nullptr ? (float) editor->getHeight() / (float) baseHeight : 1.0f;
}

void DemoView::makeEditor (float scale, bool scopes, bool library)
{
    editor.reset (dynamic_cast<AmbyControlEditor*> (rig.getProcessor().createEditorIfNeeded()));
    jassert (editor != nullptr);

    if (scale != 1.0f)
        editor->setSize (juce::roundToInt ((float) editor->getWidth() * scale), juce::roundToInt ((float) baseHeight * scale));
    editor->panel.setScopesShown (scopes);   // widens the editor at its zoom
    editor->panel.showLibrary (library);     // the same

    editor->setTopLeftPosition (0, 0);
    addAndMakeVisible (*editor);
    // Listening starts only after the sizing above, so those steps don't each run layout(); the
    // call below does it once.
    editor->addComponentListener (this);
    layout();
}

void DemoView::dropEditor()
{
    if (editor == nullptr)
        return;
    editor->removeComponentListener (this);
    removeChildComponent (editor.get());
    editor->processor.editorBeingDeleted (editor.get());   // as a host does before it deletes one
    editor.reset();
}

void DemoView::fitWithin (juce::Rectangle<int> area)
{
    if (editor == nullptr || (getWidth() <= area.getWidth() && getHeight() <= area.getHeight()))
        return;

    // The editor's width and the strip's both grow with the zoom, so the view's width does too.
    const auto widthAt1 = (float) editor->getWidth() / getScale() + (float) AmpStrip::baseWidth;
    // The tighter of width and height decides: an area 612 high allows 612 / 680 = 0.9 unless its
    // width allows less. The result stays between 0.75 and 1.
    const auto scale = juce::jlimit (smallestScale, 1.0f,
                                     juce::jmin ((float) area.getWidth() / widthAt1,
                                                 (float) area.getHeight() / (float) baseHeight));
    const auto base = (float) editor->getWidth() / getScale();
    editor->setSize (juce::roundToInt (base * scale), juce::roundToInt ((float) baseHeight * scale));
}

void DemoView::componentMovedOrResized (juce::Component& c, bool, bool wasResized)
{
    if (&c == editor.get() && wasResized)
        layout();
}

void DemoView::layout()
{
    const auto scale = getScale();
    const auto editorWidth = editor != nullptr ? editor->getWidth() : 0;

    strip.setBounds (0, 0, AmpStrip::baseWidth, AmpStrip::baseHeight);
    // The strip keeps its unscaled bounds and is zoomed by the transform alone; the shift comes
    // after the scaling, so it is in the view's own pixels.
    strip.setTransform (juce::AffineTransform::scale (scale).translated ((float) editorWidth, 0.0f));
    setSize (editorWidth + juce::roundToInt ((float) AmpStrip::baseWidth * scale),
             editor != nullptr ? editor->getHeight() : AmpStrip::baseHeight);
}

void DemoView::paint (juce::Graphics& g)
{
    g.fillAll (corla::Palette::background);
}
} // namespace ambydemo
