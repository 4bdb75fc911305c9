// The claim on Windows: a named event in the global namespace. Creating a named object is atomic:
// exactly one of any number of attempts makes it, and the others open the one that exists. The
// object lives while a handle to it is open, so the system drops the claim when its holder closes
// the handle, ends or dies. Nobody waits on the event; it is only a name.
#include "thr/AmpClaim.h"

#ifndef NOMINMAX
 #define NOMINMAX
#endif
#include <windows.h>

namespace thr
{
namespace
{
juce::String systemErrorText (DWORD error)
{
    wchar_t text[256] {};
    const auto n = FormatMessageW (FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0,
                                   text, (DWORD) std::size (text), nullptr);
    return (n > 0 ? juce::String (text).trim() : juce::String ("error")) + " (" + juce::String ((int) error) + ")";
}
} // namespace

AmpClaim::AmpClaim (juce::String claimName) : name (std::move (claimName)) {}

AmpClaim::~AmpClaim()
{
    release();
}

juce::String AmpClaim::objectNameFor (juce::String const& claimName)
{
    // "Global\\": one name for every session on the computer, not one per logged-in user. A
    // backslash after it would name another namespace.
    return "Global\\amby-control.claim." + claimName.replaceCharacter ('\\', '/');
}

bool AmpClaim::tryTake()
{
    if (object != nullptr)
        return true;

    failureText.clear();
    const auto objectName = objectNameFor (name);
    if (objectName.length() > MAX_PATH)
    {
        failureText = "the claim's name is too long";
        return false;
    }

    HANDLE h = CreateEventW (nullptr, TRUE, FALSE, objectName.toWideCharPointer());
    const auto error = GetLastError();
    if (h == nullptr)
    {
        // Made by another user's instance: its access list keeps this one from opening it.
        if (error != ERROR_ACCESS_DENIED)
            failureText = "its object could not be made: " + systemErrorText (error);
        return false;
    }

    if (error == ERROR_ALREADY_EXISTS)
    {
        CloseHandle (h);   // somebody else's: this attempt must not keep it alive
        return false;
    }

    object = h;
    return true;
}

void AmpClaim::release()
{
    if (object == nullptr)
        return;
    CloseHandle (static_cast<HANDLE> (object));
    object = nullptr;
}

bool AmpClaim::isHeld() const noexcept
{
    return object != nullptr;
}

bool AmpClaim::confirm()
{
    return isHeld();
}
} // namespace thr
