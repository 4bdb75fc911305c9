#include "thr/WholeFile.h"

#if JUCE_WINDOWS
 #ifndef NOMINMAX
  #define NOMINMAX
 #endif
 #include <windows.h>
#endif

namespace thr
{
namespace
{
/** Puts the written file in the target's place in one step: afterwards the target has either its
    old content or the new one. */
bool replaceWith (juce::File const& written, juce::File const& target)
{
   #if JUCE_WINDOWS
    // A rename over the target. (The framework's replaceFileIn uses ReplaceFile there, which can
    // fail halfway and leave the target's name empty.) The long form of the names ("\\?\") has
    // no MAX_PATH limit. An antivirus or an indexer may hold the target open for a moment: the
    // rename is retried for up to about a second while the target is held. On failure the
    // system's error stays in GetLastError().
    const auto longForm = [] (juce::File const& f)
    {
        const auto path = f.getFullPathName();
        if (path.startsWith ("\\\\"))
            return path.startsWith ("\\\\?\\") ? path : "\\\\?\\UNC\\" + path.substring (2);
        return "\\\\?\\" + path;
    };
    const auto from = longForm (written), to = longForm (target);
    for (int attempt = 0;; ++attempt)
    {
        if (MoveFileExW (from.toWideCharPointer(), to.toWideCharPointer(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            return true;
        const auto error = GetLastError();
        const bool held = error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION || error == ERROR_ACCESS_DENIED;
        if (! held || attempt == 20)
        {
            SetLastError (error);
            return false;
        }
        Sleep (50);
    }
   #else
    return written.replaceFileIn (target);
   #endif
}
} // namespace

bool writeWholeFile (juce::File const& target, std::function<bool (juce::OutputStream&)> const& write)
{
    if (target == juce::File() || target.isDirectory() || ! target.getParentDirectory().isDirectory())
        return false;

    // Removes its file when it goes out of scope, unless the file was moved onto the target.
    juce::TemporaryFile temp (target, juce::TemporaryFile::useHiddenFile);

    {
        juce::FileOutputStream out (temp.getFile());

        if (out.failedToOpen())
            return false;

        const bool produced = write != nullptr && write (out);
        out.flush();   // also syncs the file to the disk

        if (! produced || ! out.getStatus().wasOk())
            return false;
    }

    return replaceWith (temp.getFile(), target);
}

bool writeWholeFile (juce::File const& target, juce::String const& text)
{
    return writeWholeFile (target, [&text] (juce::OutputStream& out)
    {
        return out.writeText (text, false, false, "\r\n");
    });
}

} // namespace thr
