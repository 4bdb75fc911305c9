// JSON text of the files: the written layout, and parsing text of unknown origin without handing
// the framework's parser input it does not survive.

#include "thr/JsonText.h"
#include "thr/ToneModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

// These tests pin down the exact text thr::toJsonText writes and how thr::parseJson treats input,
// using small values built in place and no shared state. Writer tests compare whole strings, so a
// change of indent, line end or number format shows up at once. Round-trip tests send written text
// back through the parser and compare values. Parser tests check both sides of the guard: what it
// refuses, with line and column, and what it must let through with the same result as
// juce::JSON::parse.
TEST (JsonText, WritesOneMemberPerLineWithTwoSpaceIndent)
{
    // 4294967295 does not fit a signed 32-bit int, so it shows that wide integers keep their
    // value. 0.5 and -60.25 are exact in binary, so rounding plays no part here.
    const auto v = thr::object ({ { "name", "A \"quoted\" \\ name" },
                                  { "list", juce::Array<juce::var> { 1, (juce::int64) 4294967295LL, 0.5, true } },
                                  { "empty", thr::object ({}) },
                                  { "none", juce::Array<juce::var>() },
                                  { "nested", thr::object ({ { "x", -60.25 } }) } });

    // Windows line ends, as the framework's own writer ends its lines.
    EXPECT_EQ (thr::toJsonText (v),
               "{\r\n"
               "  \"name\": \"A \\\"quoted\\\" \\\\ name\",\r\n"
               "  \"list\": [\r\n"
               "    1,\r\n"
               "    4294967295,\r\n"
               "    0.5,\r\n"
               "    true\r\n"
               "  ],\r\n"
               "  \"empty\": {},\r\n"
               "  \"none\": [],\r\n"
               "  \"nested\": {\r\n"
               "    \"x\": -60.25\r\n"
               "  }\r\n"
               "}");
}

TEST (JsonText, WritesNonAsciiAsUtf8AndEscapesControlCharacters)
{
    // The literal is split before the "e" because a hex escape takes every hex digit that follows:
    // unsplit, \x9fe would be read as one escape.
    const auto text = thr::toJsonText (thr::object ({ { "n", juce::String (juce::CharPointer_UTF8 ("Gr\xc3\xbc\xc3\x9f" "e\x07\t\r\n")) } }));
    EXPECT_EQ (std::string (text.toRawUTF8()), "{\r\n  \"n\": \"Gr\xc3\xbc\xc3\x9f" "e\\u0007\\t\\r\\n\"\r\n}");
}

TEST (JsonText, ValuesJsonCannotHoldBecomeNull)
{
    const auto v = juce::Array<juce::var> { std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN(),
                                            juce::var(), juce::var::undefined() };
    EXPECT_EQ (thr::toJsonText (v), "[\r\n  null,\r\n  null,\r\n  null,\r\n  null\r\n]");
}

// The amplifier's values are floats: each is written as the shortest text that reads back as the
// same float (a level of 0.005 once read 0.004999999888241291). Other doubles keep every digit
// they need, and every double keeps a point or an exponent, so that it reads back as a double.
TEST (JsonText, NumbersAreTheShortestTextOfTheirFloat)
{
    struct Case { double value; const char* text; };
    const Case cases[] {
        { (double) 0.005f,            "0.005" },
        { (double) 0.29f,             "0.29" },
        { (double) -60.48f,           "-60.48" },
        { (double) 0.1f,              "0.1" },
        { (double) 1.0e-5f,           "1e-05" },
        { (double) 3.4028235e38f,     "3.4028234663852886e+38" },   // its shortest text reads beyond the float range
        { -60.0,                      "-60.0" },
        { 110.0,                      "110.0" },
        { 0.0,                        "0.0" },
        { -0.0,                       "-0.0" },
        { 0.1,                        "0.1" },                  // a double that is no float: its own shortest text
        { 1.0 / 3.0,                  "0.3333333333333333" },
        { 0.06,                       "0.06" },
        { 1.0e300,                    "1e+300" },
    };
    for (auto const& c : cases)
    {
        const auto text = thr::toJsonText (juce::Array<juce::var> { c.value });
        EXPECT_EQ (text, juce::String ("[\r\n  ") + c.text + "\r\n]") << juce::String (c.value, 20);

        juce::var back;
        ASSERT_TRUE (thr::parseJson (text, back).wasOk()) << text;
        EXPECT_TRUE (back[0].isDouble()) << c.text;
        if (std::abs (c.value) <= std::numeric_limits<float>::max() && (double) (float) c.value == c.value)
            EXPECT_EQ ((float) (double) back[0], (float) c.value) << c.text;
       #if JUCE_MINGW
        // Built with MinGW, the framework reads numbers with arithmetic of its own (not the C
        // library's), which can end a step off for doubles far beyond any float; the floats the
        // amplifier has read back exactly, as above and below.
        else if (std::abs (c.value) > std::numeric_limits<float>::max())
            EXPECT_NEAR ((double) back[0], c.value, std::abs (c.value) * 4 * std::numeric_limits<double>::epsilon()) << c.text;
       #endif
        else
            EXPECT_EQ ((double) back[0], c.value) << c.text;
    }

    // Every float of the amplifier's ranges reads back as itself: the dB grids, the percent grid,
    // and a spread of bit patterns from everywhere.
    std::vector<float> floats;
    for (int k = 0; k <= 100; ++k)
        floats.insert (floats.end(), { (float) (k * 0.96 - 96.0), (float) k / 100.0f, (float) (k * 0.72 - 60.0) });
    juce::Random random (5);
    while (floats.size() < 20000)
    {
        const auto bits = (uint32_t) random.nextInt();
        float f;
        std::memcpy (&f, &bits, sizeof f);
        if (std::isfinite (f))
            floats.push_back (f);
    }

    int wrong = 0;
    for (const auto f : floats)
    {
        juce::var back;
        const auto text = thr::toJsonText (juce::Array<juce::var> { (double) f });
        if (! thr::parseJson (text, back).wasOk() || (float) (double) back[0] != f || text.length() > 24)
            if (++wrong < 5)
                ADD_FAILURE() << text << " for " << juce::String (f, 12);
    }
    EXPECT_EQ (wrong, 0);
}

TEST (JsonText, WrittenTextParsesBackToTheSameValues)
{
    const auto v = thr::object ({ { "f", 0.30000001192092896 }, { "g", -60.29999923706055 }, { "i", 2359298 },
                                  { "big", (juce::int64) 1700000000123LL }, { "s", juce::String (juce::CharPointer_UTF8 ("\xe2\x80\x9cq\xe2\x80\x9d")) },
                                  { "a", juce::Array<juce::var> { thr::object ({ { "b", false } }) } } });
    juce::var back;
    ASSERT_TRUE (thr::parseJson (thr::toJsonText (v), back).wasOk());

    // The comparison is made in float: the member was written as "0.3", which reads back as the
    // double 0.3 and not as 0.30000001192092896.
    EXPECT_EQ ((float) static_cast<double> (back["f"]), 0.3f);
    EXPECT_EQ ((float) static_cast<double> (back["g"]), -60.3f);
    EXPECT_EQ (static_cast<int> (back["i"]), 2359298);
    EXPECT_EQ (static_cast<juce::int64> (back["big"]), 1700000000123LL);
    EXPECT_EQ (back["s"].toString(), v["s"].toString());
    EXPECT_FALSE (static_cast<bool> (back["a"][0]["b"]));
    // The second writing must give the same text although some doubles changed on the way; this
    // also checks that the members keep their order.
    EXPECT_EQ (thr::toJsonText (back), thr::toJsonText (v));
}

TEST (JsonText, ParseStopsTextTheParserDoesNotSurvive)
{
    struct Case { const char* what; juce::String text; const char* error; };

    const Case cases[] = {
        { "minus at the end", "[-", "1:2: error: Syntax error in number" },
        { "minus, space, end", "{\"a\": - ", "1:7: error: Syntax error in number" },
        { "minus before a bracket", "[-]]", "1:2: error: Syntax error in number" },
        { "nesting", juce::String::repeatedString ("[", 65), "1:65: error: Nesting too deep" },
        { "nesting in objects", juce::String::repeatedString ("{\"a\":", 70), "1:321: error: Nesting too deep" },
        { "nesting on a later line", "{\n" + juce::String::repeatedString ("[", 64), "2:64: error: Nesting too deep" },
        { "integer overflow", "[12345678901234567890]", "1:2: error: Number too long" },
        { "negative overflow", "[-9999999999999999999]", "1:3: error: Number too long" },
        { "overflow before a fraction", "[1234567890123456789.5]", "1:2: error: Number too long" },
        { "exponent overflow", "[1e12345678901]", "1:2: error: Number too long" },
        // The parser makes a member's name an Identifier, which asserts on an empty name.
        { "empty member name", "{\"\": 1}", "1:3: error: Invalid property name" },
        { "empty member name after another", "[{\"a\": 1,\n  \"\": 2}]", "2:4: error: Invalid property name" },
    };

    for (auto& c : cases)
    {
        juce::var out;
        EXPECT_EQ (thr::parseJson (c.text, out).getErrorMessage(), c.error) << c.what;
    }
}

TEST (JsonText, StrayContinuationBytesCountAsTheParserReadsThem)
{
    // The parser decodes a lone UTF-8 continuation byte 0xB8 as the digit 8 in an integer, and as
    // no digit at all in a fraction. Text taken from a damaged payload as it is.
    auto raw = [] (std::string const& bytes)
    {
        // Both ends are passed so that the length comes from the byte count.
        return juce::String (juce::CharPointer_UTF8 (bytes.data()), juce::CharPointer_UTF8 (bytes.data() + bytes.size()));
    };

    juce::var out;
    EXPECT_EQ (thr::parseJson (raw ("[" + std::string (25, '\xb8') + "]"), out).getErrorMessage(), "1:2: error: Number too long");
    EXPECT_EQ (thr::parseJson (raw ("[-" + std::string (19, '\xb8') + "]"), out).getErrorMessage(), "1:3: error: Number too long");

    // These stay within the digit limit, so the guard must add no error of its own: each result is
    // compared with the parser's message, not with a fixed text.
    for (auto* text : { "[\xb8.5]", "[1\xb8.\xb8\xb8]", "[\xb8" "e\xb8]", "[\xb8\xb8\xb8", "{\"a\": \xb8" })
    {
        juce::var guarded, plain;
        const auto r = thr::parseJson (raw (text), guarded);
        EXPECT_EQ (r.getErrorMessage(), juce::JSON::parse (raw (text), plain).getErrorMessage()) << text;
    }
}

TEST (JsonText, ParseAcceptsWhatTheParserAccepts)
{
    const juce::String texts[] = {
        juce::String::repeatedString ("[", 64) + juce::String::repeatedString ("]", 64),
        "[\"[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[\", '-', \"\\\"-\"]",
        "[1e-5, -2, - 3, 0.5E+3, 123456789012345678, 00000000000000000000001]",
        "[0.12345678901234567890123456789, 1e000000000000000000010, -0]",
        "{\"a\": {\"b\": [true, false, null]}}",
        "{\"a\": \"\", \"b\": [\"\", {\"c\": \"\"}], \"\\\"\": ''}",
        "",
        "   ",
    };

    for (auto& text : texts)
    {
        juce::var guarded, plain;
        const auto r = thr::parseJson (text, guarded);
        EXPECT_TRUE (r.wasOk()) << text << ": " << r.getErrorMessage();
        ASSERT_TRUE (juce::JSON::parse (text, plain).wasOk());
        EXPECT_EQ (juce::JSON::toString (guarded), juce::JSON::toString (plain)) << text;
    }
}

TEST (JsonText, ParserMessagesPassThrough)
{
    juce::var out;
    EXPECT_EQ (thr::parseJson ("hello", out).getErrorMessage(), "1:1: error: Expected '{' or '['");
    // Columns start again after the line feed: the space is column 1 and the 2 found in place of
    // the colon is column 6.
    EXPECT_EQ (thr::parseJson ("{\"a\": 1,\n \"b\" 2}", out).getErrorMessage(), "2:6: error: Expected ':'");
}
