#include "thr/WholeFile.h"

namespace thr
{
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

    return temp.getFile().replaceFileIn (target);
}

bool writeWholeFile (juce::File const& target, juce::String const& text)
{
    return writeWholeFile (target, [&text] (juce::OutputStream& out)
    {
        return out.writeText (text, false, false, "\r\n");
    });
}

} // namespace thr
