/*
 * Turns image data into filled outlines, cuts them into separately lit pieces and maps the pointer
 * back onto them. Construction runs load once, which decodes the data, flattens the drawable tree
 * and stores each piece through addLetter. Paths, bounds and hit areas stay in artwork units;
 * painting and hit testing share getLogoTransform, so both agree at any component size. bounds
 * must be complete before the first addLetter call, because the hit margin is taken from its
 * height.
 */
#include "corla/Logo.h"

#include "CorlaAssets.h"

#include <cmath>

namespace corla
{
namespace
{
// A path made only of sub-path starts has nothing to fill. Dropping it matters because load
// chooses its way of cutting by the number of outlines.
bool hasDrawableElement (const juce::Path& path)
{
    for (juce::Path::Iterator it (path); it.next();)
    {
        switch (it.elementType)
        {
            case juce::Path::Iterator::lineTo:
            case juce::Path::Iterator::quadraticTo:
            case juce::Path::Iterator::cubicTo:
            case juce::Path::Iterator::closePath:
                return true;
            case juce::Path::Iterator::startNewSubPath:
                break;
        }
    }
    return false;
}

void collectOutlines (const juce::Drawable& drawable, const juce::AffineTransform& transform,
                      std::vector<juce::Path>& out)
{
    if (auto* composite = dynamic_cast<const juce::DrawableComposite*> (&drawable))
    {
        // The group's own transform comes first, then those of its parents, so nested groups end
        // up in one common coordinate space.
        const auto inner = composite->getTransform().followedBy (transform);

        for (auto* child : composite->getChildren())
            if (auto* d = dynamic_cast<const juce::Drawable*> (child))
                collectOutlines (*d, inner, out);
        return;
    }

    auto outline = drawable.getOutlineAsPath();
    outline.applyTransform (transform);

    if (hasDrawableElement (outline))
        out.push_back (std::move (outline));
}

std::unique_ptr<juce::Drawable> makeDrawable (const void* data, size_t size)
{
    if (data == nullptr || size == 0)
        return {};

    // Raster formats are tried first; data that none of them recognises is then read as text and
    // searched for an SVG tag.
    const auto image = juce::ImageFileFormat::loadFrom (data, size);

    if (image.isValid())
    {
        auto drawable = std::make_unique<juce::DrawableImage>();
        drawable->setImage (image);
        return drawable;
    }

    const auto text = juce::String::fromUTF8 (static_cast<const char*> (data), (int) size);

    if (text.contains ("<svg"))
        if (auto xml = juce::parseXML (text))
            return juce::Drawable::createFromSVG (*xml);

    return {};
}

float centreDistance (juce::Rectangle<float> r, juce::Point<float> p)
{
    return r.getCentre().getDistanceFrom (p);
}
} // namespace

Logo::Logo (juce::Colour c)
    : Logo (c, CorlaAssets::logo_svg, (size_t) CorlaAssets::logo_svgSize)
{
}

Logo::Logo (juce::Colour c, const void* data, size_t size)
    : colour (c)
{
    load (data, size);
}

std::vector<juce::Path> Logo::splitSubPaths (const juce::Path& source)
{
    std::vector<juce::Path> parts;

    for (juce::Path::Iterator it (source); it.next();)
    {
        // The empty check gives a path that does not begin with a sub-path start a first part, so
        // back() is valid below.
        if (it.elementType == juce::Path::Iterator::startNewSubPath || parts.empty())
        {
            parts.emplace_back();
            parts.back().setUsingNonZeroWinding (source.isUsingNonZeroWinding());
        }

        auto& p = parts.back();

        switch (it.elementType)
        {
            case juce::Path::Iterator::startNewSubPath: p.startNewSubPath (it.x1, it.y1); break;
            case juce::Path::Iterator::lineTo:          p.lineTo (it.x1, it.y1); break;
            case juce::Path::Iterator::quadraticTo:     p.quadraticTo (it.x1, it.y1, it.x2, it.y2); break;
            case juce::Path::Iterator::cubicTo:         p.cubicTo (it.x1, it.y1, it.x2, it.y2, it.x3, it.y3); break;
            case juce::Path::Iterator::closePath:       p.closeSubPath(); break;
        }
    }

    return parts;
}

void Logo::load (const void* data, size_t size)
{
    const auto drawable = makeDrawable (data, size);

    // Undecodable data leaves bounds, core and letters empty, and the logo then paints nothing.
    if (drawable == nullptr)
        return;

    std::vector<juce::Path> outlines;
    collectOutlines (*drawable, {}, outlines);

    for (const auto& p : outlines)
    {
        const auto b = p.getBounds();
        if (! b.isEmpty())
            bounds = bounds.isEmpty() ? b : bounds.getUnion (b);
    }

    // Exactly two outlines count as emblem plus word. One, three or more are joined into a single
    // letter, and none adds no letter.
    if (outlines.size() != 2)
    {
        if (! outlines.empty())
        {
            juce::Path all;
            for (const auto& p : outlines)
                all.addPath (p);
            addLetter (all);
        }
        return;
    }

    // An emblem plus a word: the emblem is the squarer of the two.
    const auto squareness = [] (const juce::Path& p)
    {
        const auto b = p.getBounds();
        // The logarithm treats wide and tall alike: 2:1 and 1:2 both give 0.69, a square gives 0.
        // The floor avoids a division by zero height.
        return std::abs (std::log (b.getWidth() / juce::jmax (b.getHeight(), 0.000001f)));
    };
    const auto emblemFirst = squareness (outlines[0]) <= squareness (outlines[1]);
    const auto& emblem = outlines[emblemFirst ? 0 : 1];
    const auto& word = outlines[emblemFirst ? 1 : 0];

    // The emblem: its centre stays still, the rest falls into four quarters.
    {
        const auto eb = emblem.getBounds();
        const auto c = eb.getCentre();
        juce::Path quarters[4];   // top-left, top-right, bottom-left, bottom-right

        // Holes can depend on the winding rule, and addPath brings over only the elements, so each
        // target path takes the rule from the emblem.
        for (auto& q : quarters)
            q.setUsingNonZeroWinding (emblem.isUsingNonZeroWinding());
        core.setUsingNonZeroWinding (emblem.isUsingNonZeroWinding());

        for (const auto& part : splitSubPaths (emblem))
        {
            const auto pc = part.getBounds().getCentre();

            // In an emblem 100 wide, parts centred less than 6 units from the middle go to core,
            // which never lights. For the others, below adds 2 and right adds 1: with the middle
            // at (50, 50), a part centred at (80, 20) gets index 1, top-right. A centre exactly on
            // an axis counts as top or left.
            if (pc.getDistanceFrom (c) < 0.06f * eb.getWidth())
                core.addPath (part);
            else
                quarters[(pc.y > c.y ? 2 : 0) + (pc.x > c.x ? 1 : 0)].addPath (part);
        }

        // An empty quarter would still get a hit area, made of the margin alone, so it is skipped.
        for (const auto& q : quarters)
            if (! q.isEmpty())
                addLetter (q);
    }

    // The word: sub-paths sorted by their left edge, grouped while they overlap horizontally, so
    // that inner holes and dots stay with their letter.
    {
        auto parts = splitSubPaths (word);
        // Each part is compared with the current group only, so the left-to-right order is what
        // brings the parts of one letter together.
        std::stable_sort (parts.begin(), parts.end(), [] (const juce::Path& a, const juce::Path& b)
                          { return a.getBounds().getX() < b.getBounds().getX(); });

        juce::Path group;
        juce::Rectangle<float> groupBounds;
        bool open = false;

        for (const auto& part : parts)
        {
            const auto pb = part.getBounds();

            if (open)
            {
                const auto overlap = juce::jmax (juce::jmin (groupBounds.getRight(), pb.getRight())
                                                     - juce::jmax (groupBounds.getX(), pb.getX()), 0.0f);

                // The narrower width sets the limit, so a small hole counts by its own size. With
                // a group spanning 0 to 10, a hole from 3 to 7 overlaps by 4, more than 1.2, and
                // joins; a part from 9 to 19 overlaps by 1, not more than 3, and starts a new
                // letter.
                if (overlap > 0.3f * juce::jmin (groupBounds.getWidth(), pb.getWidth()))
                {
                    group.addPath (part);
                    groupBounds = groupBounds.getUnion (pb);
                    continue;
                }

                addLetter (group);
            }

            group = part;
            groupBounds = pb;
            open = true;
        }

        // The loop stores a group only when the next one begins, so the last is stored here.
        if (open)
            addLetter (group);
    }
}

void Logo::addLetter (const juce::Path& path)
{
    // Letters are held by pointer because their HoverFade can be neither copied nor moved when the
    // vector grows.
    auto letter = std::make_unique<Letter>();
    letter->path = path;

    const auto m = 0.02f * bounds.getHeight();
    letter->hitArea = path.getBounds().expanded (m);
    letter->hover.onChange = [this] { repaint(); };
    letters.push_back (std::move (letter));
}

juce::AffineTransform Logo::getLogoTransform() const
{
    if (bounds.getWidth() <= 0.0f || bounds.getHeight() <= 0.0f)
        return {};

    // With the default centred placement, artwork of 200 by 100 at the origin in a 100 by 100
    // component is halved and moved down by 25.
    return placement.getTransformToFit (bounds, getLocalBounds().toFloat());
}

void Logo::paint (juce::Graphics& g)
{
    const auto t = getLogoTransform();

    g.setColour (colour);
    g.fillPath (core, t);

    for (const auto& letter : letters)
    {
        // The accent stays in place while the value falls, so a letter fades out from the same
        // colour it lit up in.
        g.setColour (colour.interpolatedWith (letter->hover.colour, letter->hover.value));
        g.fillPath (letter->path, t);
    }
}

int Logo::letterAt (juce::Point<float> p) const
{
    int best = -1;
    float bestDistance = 0.0f;

    for (size_t i = 0; i < letters.size(); ++i)
    {
        const auto& area = letters[i]->hitArea;

        if (! area.contains (p))
            continue;

        // Grown hit areas can overlap, so the nearest centre decides; at equal distance the
        // earlier letter stays.
        const auto d = centreDistance (area, p);

        if (best < 0 || d < bestDistance)
        {
            best = (int) i;
            bestDistance = d;
        }
    }

    return best;
}

void Logo::mouseMove (const juce::MouseEvent& e)
{
    const auto t = getLogoTransform();
    // A component without width or height gives a transform that cannot be inverted; identity
    // stands in for it.
    const auto inverse = t.isSingularity() ? juce::AffineTransform() : t.inverted();
    const auto hit = letterAt (e.position.transformedBy (inverse));

    // Each letter gets a target on every move, so crossing to a neighbour fades one and lights the
    // other. Moving within a letter keeps its accent, since setTarget ignores an unchanged target.
    for (size_t i = 0; i < letters.size(); ++i)
        letters[i]->hover.setTarget ((int) i == hit);
}

// No further move arrives once the pointer has left, so the lit letter has to be released here.
void Logo::mouseExit (const juce::MouseEvent&)
{
    for (auto& letter : letters)
        letter->hover.setTarget (false);
}

void Logo::mouseDoubleClick (const juce::MouseEvent&)
{
    if (onDoubleClick != nullptr)
        onDoubleClick();
}
} // namespace corla
