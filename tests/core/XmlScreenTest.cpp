// Which XML reaches the framework's parser: what the plug-in writes does, and so does any plain
// nesting up to the limit; what would let the parser nest unseen, or is not plain, does not.

#include "thr/XmlScreen.h"

#include <gtest/gtest.h>

namespace
{
juce::String nested (int levels)
{
    return juce::String::repeatedString ("<a>", levels) + juce::String::repeatedString ("</a>", levels);
}

// The framework's own text of a state whose sound name holds every ASCII character and more.
juce::String writtenState()
{
    juce::String name;
    for (juce::juce_wchar c = 1; c < 0x80; ++c)
        name += juce::String::charToString (c);
    name += juce::String (juce::CharPointer_UTF8 ("\xc3\xa9\xe2\x80\x9c\xf0\x9f\x8e\xb8"));

    juce::XmlElement state ("PARAMETERS");
    state.setAttribute ("soundName", name);
    state.createNewChildElement ("PARAM")->setAttribute ("id", "gain");
    return state.toString();
}
} // namespace

TEST (XmlScreen, AcceptsPlainElementsAndRefusesEverythingElse)
{
    struct Case { juce::String text; bool accepted; };
    const Case cases[] = {
        // What the plug-in writes.
        { "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<PARAMETERS stateVersion=\"1\" soundName=\"A &amp; B &lt;&gt; &quot;x&quot; &#13;&#10; &#x1F;\">\r\n"
          "  <PARAM id=\"gain\" value=\"0.5\"/>\r\n</PARAMETERS>\r\n", true },
        { writtenState(), true },
        { "<a b='/>' c=\"</a>\"><!-- <a> </a> --><d/></a>", true },   // markup inside values and comments counts for nothing
        { nested (thr::maxXmlDepth), true },
        { "<a><b/><b/><b/></a>", true },
        { "<_a:b-c.d9 :e_-.f=\"1\"/>", true },

        { nested (thr::maxXmlDepth + 1), false },
        { "<a \"x\"><a><a></a></a></a>", false },          // a quote where an attribute should be
        { "<a b=c><d/></a>", false },                      // a value without quotes
        { "<a b><d/></a>", false },
        { "<a b=\"x\"c=\"y\"/>", false },                   // attributes not apart
        { "< a/>", false },
        { "<-a/>", false },                                // names that do not start with a letter, '_' or ':'
        { "<a1 9b=\"1\"/>", false },
        { "<a$/>", false },
        { juce::String (juce::CharPointer_UTF8 ("<a\xc2\xa0" "b=\"1\"/>")), false },               // a name or space beyond ASCII
        { "<a b=\"&x;\"/>", false },                      // an entity only a document type defines
        { "<a b=\"&#;\"/>", false },
        { "<a b=\"&#123456789;\"/>", false },
        { "<a>text</a>", false },
        { "<a>&amp;</a>", false },
        { "<a><![CDATA[x]]></a>", false },
        { "<!DOCTYPE a [<!ENTITY e \"<a>\">]><a/>", false },
        { "<a><?x y?></a>", false },
        { "<a></a></a>", false },
        { "<a><!-- never closed </a>", false },
        { "<a b=\"never closed/>", false },
        { "<?xml version=\"1.0\"", false },
    };

    for (auto const& c : cases)
        EXPECT_EQ (thr::screenXml (c.text.toRawUTF8()).wasOk(), c.accepted) << c.text.substring (0, 80);
}
