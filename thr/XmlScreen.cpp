#include "thr/XmlScreen.h"

#include <cstring>

namespace thr
{
namespace
{
// The framework asserts on a name that does not start with a letter, '_' or ':'.
bool isNameStart (char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':';
}

bool isNameChar (char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
        || c == '_' || c == '-' || c == ':' || c == '.';
}

// The parser takes more characters as white space (vertical tab, form feed, some beyond ASCII);
// those are refused here.
bool isSpace (char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool startsWith (const char* p, const char* prefix)
{
    return std::strncmp (p, prefix, std::strlen (prefix)) == 0;
}

/** Whether p starts with the lower-case ASCII prefix, in any case. */
bool startsWithIgnoringCase (const char* p, const char* prefix)
{
    for (; *prefix != 0; ++p, ++prefix)
        if (*p != *prefix && ! (*p >= 'A' && *p <= 'Z' && *p - 'A' + 'a' == *prefix))
            return false;
    return true;
}

/** Past the first end after p, or nullptr when there is none. */
const char* skipPast (const char* p, const char* end)
{
    const auto* found = std::strstr (p, end);
    return found != nullptr ? found + std::strlen (end) : nullptr;
}

/** Past the entity reference at p ('&'): one of the five named entities (their names in any case,
    as the parser compares them) or a character number; nullptr for anything else, which the
    parser would look up until the next ';', wherever that is. */
const char* skipEntity (const char* p)
{
    ++p;

    for (auto* name : { "amp;", "quot;", "apos;", "lt;", "gt;" })
        if (startsWithIgnoringCase (p, name))
            return p + std::strlen (name);

    if (*p++ != '#')
        return nullptr;

    const bool hex = *p == 'x' || *p == 'X';
    if (hex)
        ++p;

    int digits = 0;
    for (;; ++p, ++digits)
    {
        const bool digit = (*p >= '0' && *p <= '9') || (hex && ((*p >= 'a' && *p <= 'f') || (*p >= 'A' && *p <= 'F')));
        if (! digit)
            break;
    }

    return digits > 0 && digits <= 8 && *p == ';' ? p + 1 : nullptr;
}
} // namespace

juce::Result screenXml (const char* text)
{
    const auto fail = [text] (const char* at, const char* what)
    {
        return juce::Result::fail (juce::String (what) + " at byte " + juce::String ((juce::int64) (at - text)));
    };

    auto* p = text;
    while (isSpace (*p))
        ++p;

    if (startsWith (p, "<?xml"))
    {
        p = skipPast (p, "?>");
        if (p == nullptr)
            return fail (text, "unterminated declaration");
    }

    int depth = 0;

    while (*p != 0)
    {
        if (isSpace (*p))
        {
            ++p;
            continue;
        }

        if (*p != '<')
            return fail (p, "text between elements");

        if (startsWith (p, "<!--"))
        {
            const auto* start = p;
            p = skipPast (p + 4, "-->");
            if (p == nullptr)
                return fail (start, "unterminated comment");
            continue;
        }

        if (p[1] == '!' || p[1] == '?')
            return fail (p, "a declaration, instruction or CDATA section");

        if (p[1] == '/')
        {
            // The parser takes any closing tag as the end of the open element, up to its '>'.
            if (--depth < 0)
                return fail (p, "a closing tag with no element open");

            const auto* end = std::strchr (p, '>');
            if (end == nullptr)
                return fail (p, "unterminated closing tag");

            p = end + 1;
            continue;
        }

        // An element's opening tag.
        ++p;
        if (! isNameStart (*p))
            return fail (p, "an element without a valid name");

        if (++depth > maxXmlDepth)
            return fail (p, "elements nested too deep");

        while (isNameChar (*p))
            ++p;

        for (;;)
        {
            const bool spaced = isSpace (*p);
            while (isSpace (*p))
                ++p;

            if (p[0] == '/' && p[1] == '>')
            {
                --depth;
                p += 2;
                break;
            }

            if (*p == '>')
            {
                ++p;
                break;
            }

            if (! spaced || ! isNameStart (*p))
                return fail (p, "a malformed tag");

            while (isNameChar (*p))
                ++p;
            while (isSpace (*p))
                ++p;

            if (*p != '=')
                return fail (p, "an attribute without a value");

            ++p;
            while (isSpace (*p))
                ++p;

            const auto quote = *p;
            if (quote != '"' && quote != '\'')
                return fail (p, "an attribute value without quotes");

            for (++p; *p != quote;)
            {
                if (*p == 0)
                    return fail (p, "an unterminated attribute value");

                if (*p == '&')
                {
                    const auto* entity = p;
                    p = skipEntity (p);
                    if (p == nullptr)
                        return fail (entity, "an unknown entity");
                }
                else
                {
                    ++p;
                }
            }

            ++p;
        }
    }

    return juce::Result::ok();
}

} // namespace thr
