#include "thr/JsonText.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <utility>

namespace thr
{
namespace
{
//==============================================================================
// The framework's own writer ends its lines so, and the files have always had these line ends.
constexpr const char* lineEnd = "\r\n";

/** s, with ".0" added when it has neither a point nor an exponent: the parser reads "3" as an
    integer, "3.0" as a double, and a double should read back as one. */
juce::String asDoubleText (const char* begin, const char* end)
{
    juce::String s (begin, (size_t) (end - begin));
    if (! s.containsAnyOf (".e"))
        s << ".0";
    return s;
}

juce::String numberText (double d)
{
    char text[64];

    // Every number the amplifier reports is a float. Its shortest text reads back as the same
    // float through the framework's reader (correctly rounded); the check keeps that true even
    // where reading a decimal first as a double and then as a float would round the other way.
    if (std::abs (d) <= std::numeric_limits<float>::max() && (double) (float) d == d)
    {
        const auto f = (float) d;
        const auto end = std::to_chars (text, text + sizeof text, f).ptr;
        auto s = asDoubleText (text, end);
        const auto back = s.getDoubleValue();
        if (std::abs (back) <= std::numeric_limits<float>::max() && (float) back == f)
            return s;
    }

    const auto end = std::to_chars (text, text + sizeof text, d).ptr;
    return asDoubleText (text, end);
}

void writeString (juce::MemoryOutputStream& out, juce::String const& text)
{
    out << '"';

    for (auto p = text.getCharPointer();;)
    {
        const auto c = p.getAndAdvance();

        if (c == 0)
            break;

        switch (c)
        {
            case '"':  out << "\\\""; break;
            case '\\': out << "\\\\"; break;
            case '\b': out << "\\b";  break;
            case '\f': out << "\\f";  break;
            case '\n': out << "\\n";  break;
            case '\r': out << "\\r";  break;
            case '\t': out << "\\t";  break;

            default:
                if (c < 0x20 || (c >= 0xD800 && c <= 0xDFFF))
                    out << "\\u" << juce::String::toHexString ((int) c).paddedLeft ('0', 4);
                else if (c > 0x10FFFF)
                    out << "\\ufffd";
                else
                    out.appendUTF8Char (c);
                break;
        }
    }

    out << '"';
}

void writeSpaces (juce::MemoryOutputStream& out, int count)
{
    out.writeRepeatedByte (' ', (size_t) count);
}

void writeValue (juce::MemoryOutputStream& out, juce::var const& v, int indent)
{
    constexpr int step = 2;

    if (v.isString())
    {
        writeString (out, v.toString());
    }
    else if (v.isBool())
    {
        out << (static_cast<bool> (v) ? "true" : "false");
    }
    else if (v.isInt() || v.isInt64())
    {
        out << juce::String (static_cast<juce::int64> (v));
    }
    else if (v.isDouble())
    {
        const auto d = static_cast<double> (v);
        out << (std::isfinite (d) ? numberText (d) : juce::String ("null"));
    }
    else if (auto* array = v.getArray())
    {
        if (array->isEmpty())
        {
            out << "[]";
            return;
        }

        out << '[' << lineEnd;

        for (int i = 0; i < array->size(); ++i)
        {
            writeSpaces (out, indent + step);
            writeValue (out, array->getReference (i), indent + step);
            out << (i + 1 < array->size() ? "," : "") << lineEnd;
        }

        writeSpaces (out, indent);
        out << ']';
    }
    else if (auto* object = v.getDynamicObject())
    {
        auto& props = object->getProperties();

        if (props.isEmpty())
        {
            out << "{}";
            return;
        }

        out << '{' << lineEnd;

        for (int i = 0; i < props.size(); ++i)
        {
            writeSpaces (out, indent + step);
            writeString (out, props.getName (i).toString());
            out << ": ";
            writeValue (out, props.getValueAt (i), indent + step);
            out << (i + 1 < props.size() ? "," : "") << lineEnd;
        }

        writeSpaces (out, indent);
        out << '}';
    }
    else
    {
        out << "null";
    }
}

//==============================================================================
using CharPointer = juce::String::CharPointerType;

juce::Result failAt (CharPointer start, CharPointer location, juce::String const& message)
{
    // Line and column counted as the framework's parser counts them, so both read alike.
    int line = 1, column = 1;

    for (auto i = start; i < location && ! i.isEmpty(); ++i)
    {
        ++column;

        if (*i == '\n')
        {
            column = 1;
            ++line;
        }
    }

    return juce::Result::fail (juce::String (line) + ":" + juce::String (column) + ": error: " + message);
}

/** Skips a number from its first digit as the parser reads it, and checks that the parser's
    arithmetic on it cannot overflow. The parser takes the integer digits as decoded characters
    (so a stray UTF-8 continuation byte can read as a digit); on a fraction or exponent it starts
    again with the floating-point reader, which takes digits as plain bytes. */
juce::Result skipNumber (CharPointer start, CharPointer& p)
{
    const auto numberStart = p;
    int significant = 0;
    bool floating = false;

    for (;;)
    {
        const auto before = p;
        const auto c = p.getAndAdvance();

        if (c >= '0' && c <= '9')
        {
            if (c != '0' || significant > 0)
                ++significant;

            continue;
        }

        floating = (c == 'e' || c == 'E' || c == '.');
        p = before;
        break;
    }

    if (significant > 18)
        return failAt (start, numberStart, "Number too long");

    if (! floating)
        return juce::Result::ok();

    auto r = numberStart;
    bool point = false;

    for (;;)
    {
        if (r.isDigit())
            ++r;
        else if (! point && *r == '.')
        {
            point = true;
            ++r;
        }
        else
        {
            break;
        }
    }

    if (*r == 'e' || *r == 'E')
    {
        auto e = r + 1;

        if (*e == '+' || *e == '-')
            ++e;

        const auto digitsStart = e;
        int exponentDigits = 0;

        while (e.isDigit())
        {
            if (e.getAndAdvance() != '0' || exponentDigits > 0)
                ++exponentDigits;
        }

        if (exponentDigits > 9)
            return failAt (start, numberStart, "Number too long");

        if (e != digitsStart)
            r = e;
    }

    // The reader stops where the parser goes on; past the first character in any case, so that
    // the scan always moves.
    p = numberStart < r ? r : numberStart + 1;
    return juce::Result::ok();
}

/** Finds what the parser must not see. Strings are skipped exactly as the parser reads them, so for
    any text the parser accepts the counts here are the parser's; for other text the nesting here is
    never below the parser's before it stops. */
juce::Result screen (juce::String const& text)
{
    const auto start = text.getCharPointer();
    int depth = 0;
    bool inObject[maxJsonDepth + 1] = {};   // per level: an object (or else a list)
    juce::juce_wchar lastToken = 0;          // the last character outside strings and white space

    for (auto p = start;;)
    {
        const auto here = p;
        const auto c = p.getAndAdvance();

        if (c == 0)
            return juce::Result::ok();

        if (juce::CharacterFunctions::isWhitespace (c))
            continue;

        const auto previous = std::exchange (lastToken, c);

        if (c == '"' || c == '\'')
        {
            // The parser makes a member's name an Identifier, which must not be empty (the
            // framework asserts before the parser refuses it).
            if (c == '"' && *p == '"' && depth > 0 && inObject[depth] && (previous == '{' || previous == ','))
                return failAt (start, p, "Invalid property name");

            for (;;)
            {
                const auto s = p.getAndAdvance();

                if (s == 0)
                    return juce::Result::ok();   // unterminated: the parser reports it

                if (s == '\\')
                {
                    if (p.isEmpty())
                        return juce::Result::ok();

                    ++p;
                }
                else if (s == c)
                {
                    break;
                }
            }
        }
        else if (c == '{' || c == '[')
        {
            if (++depth > maxJsonDepth)
                return failAt (start, here, "Nesting too deep");

            inObject[depth] = c == '{';
        }
        else if (c == '}' || c == ']')
        {
            if (depth > 0)
                --depth;
        }
        else if (c == '-')
        {
            p = p.findEndOfWhitespace();

            if (*p < '0' || *p > '9')
                return failAt (start, here, "Syntax error in number");

            auto r = skipNumber (start, p);

            if (r.failed())
                return r;
        }
        else if (c >= '0' && c <= '9')
        {
            p = here;
            auto r = skipNumber (start, p);

            if (r.failed())
                return r;
        }
    }
}
} // namespace

juce::String toJsonText (juce::var const& value)
{
    juce::MemoryOutputStream out (4096);
    writeValue (out, value, 0);
    return out.toUTF8();
}

juce::Result parseJson (juce::String const& text, juce::var& out)
{
    auto r = screen (text);

    if (r.failed())
        return r;

    return juce::JSON::parse (text, out);
}

} // namespace thr
