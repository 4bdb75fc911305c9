#pragma once
// The demo window's content: the plug-in's own editor on the left, exactly as a host shows it, and
// the amp-side strip on its right. The editor sizes itself (its corner resizer, the scopes that
// widen it); the view follows it and scales the strip to the editor's zoom.
//
// When the demo's Amby Control is replaced (another instance took the amp), the view drops the old
// editor before its processor goes and opens the new one at the same zoom, with the scopes or the
// sound library shown if they were, as a user would open them again. Message thread only.

#include "demo/AmpStrip.h"
#include "editor/AmbyControlEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace ambydemo
{
class DemoRig;

class DemoView : public juce::Component,
                 private juce::ComponentListener
{
public:
    explicit DemoView (DemoRig& rig);
    ~DemoView() override;

    /** The plug-in's editor now shown. */
    AmbyControlEditor& getEditor() noexcept { return *editor; }

    /** The editor's zoom: its height over the base height of 680. */
    float getScale() const noexcept;

    /** Zooms the editor out, never below its smallest size, until the view fits into area. */
    void fitWithin (juce::Rectangle<int> area);

    void paint (juce::Graphics&) override;

    AmpStrip strip;

private:
    void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;
    void makeEditor (float scale, bool scopes, bool library);
    void dropEditor();
    void layout();

    DemoRig& rig;
    std::unique_ptr<AmbyControlEditor> editor;
    float keptScale = 1.0f;    // the zoom of an editor that was dropped, for its successor
    bool keptScopes = false;   // whether it showed the scopes
    bool keptLibrary = false;  // or the sound library

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DemoView)
};
} // namespace ambydemo
