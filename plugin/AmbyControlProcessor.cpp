#include "plugin/AmbyControlProcessor.h"

#include "plugin/DecibelParameter.h"
#include "plugin/SetListPlayer.h"
#include "plugin/TunerNote.h"
#include "sync/AmpSync.h"
#include "sync/MessageThreadHold.h"
#include "sync/SoundRecorder.h"
#include "thr/ThrPort.h"
#include "thr/XmlScreen.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

#if __has_include("editor/AmbyControlEditor.h")
 #include "editor/AmbyControlEditor.h"
 #define AMBY_HAS_EDITOR 1
#endif

namespace
{
const juce::Identifier stateVersionId { "stateVersion" };
const juce::Identifier accentHueId { "accentHue" };
const juce::Identifier ampSyncedId { "ampSynced" };
const juce::Identifier soundNameId { "soundName" };
const juce::Identifier tunerReferenceId { "tunerReference" };
const juce::Identifier paramIdId { "id" };          // the value tree's names for a parameter's
const juce::Identifier paramValueId { "value" };    // child: its id and its plain value

/** The shortest text that reads back as the same double. */
juce::String exactNumber (double value)
{
    char text[40];
    const auto end = std::to_chars (text, text + sizeof text, value).ptr;
    juce::String s (text, (size_t) (end - text));
    if (! s.containsAnyOf (".e"))
        s << ".0";
    return s;
}

/** The decibel parameters: their plain values in the saved chunk carry more digits than a float. */
std::vector<ambyc::DecibelParameter*> decibelParameters (juce::AudioProcessorValueTreeState& parameters)
{
    std::vector<ambyc::DecibelParameter*> out;
    for (auto const& s : ambyc::slots)
        if (s.kind == ambyc::kindDecibels)
            if (auto* p = dynamic_cast<ambyc::DecibelParameter*> (parameters.getParameter (s.id)))
                out.push_back (p);
    return out;
}

juce::var randomHue()
{
    return juce::Random::getSystemRandom().nextInt (360) / 360.0;
}

// The stereo case of the scope mix in one pass, which the compiler vectorises; on x86 with a wider
// vector unit where the processor has one.
#if defined(__x86_64__) && defined(__GNUC__) && ! defined(__clang__) && ! defined(__SANITIZE_ADDRESS__) && ! defined(_WIN32)
__attribute__ ((target_clones ("avx2", "default")))
#endif
void mixTwo (float* __restrict dest, const float* __restrict left, const float* __restrict right, float scale, int n) noexcept
{
    for (int i = 0; i < n; ++i)
        dest[i] = (left[i] + right[i]) * scale;
}

// Well-formed UTF-8 in the strict sense: no overlong forms, no surrogates, nothing above U+10FFFF.
// The framework's own check lets overlong forms through, and its string copy then measures such
// text in characters (an overlong zero ends it) but copies it in bytes, past the end of the copy.
bool isStrictUtf8 (const unsigned char* text, size_t length)
{
    for (size_t i = 0; i < length;)
    {
        const auto lead = text[i];
        if (lead < 0x80)
        {
            ++i;
            continue;
        }

        size_t extra = 0;
        unsigned char lo = 0x80, hi = 0xbf;   // the range of the first continuation byte
        if (lead >= 0xc2 && lead <= 0xdf)       extra = 1;
        else if (lead == 0xe0)                  extra = 2, lo = 0xa0;
        else if (lead >= 0xe1 && lead <= 0xec)  extra = 2;
        else if (lead == 0xed)                  extra = 2, hi = 0x9f;
        else if (lead >= 0xee && lead <= 0xef)  extra = 2;
        else if (lead == 0xf0)                  extra = 3, lo = 0x90;
        else if (lead >= 0xf1 && lead <= 0xf3)  extra = 3;
        else if (lead == 0xf4)                  extra = 3, hi = 0x8f;
        else                                    return false;

        if (length - i <= extra || text[i + 1] < lo || text[i + 1] > hi)
            return false;
        for (size_t k = 2; k <= extra; ++k)
            if ((text[i + k] & 0xc0) != 0x80)
                return false;
        i += extra + 1;
    }
    return true;
}

// What this plug-in writes is one XML declaration and then elements, attributes and escaped text.
// The framework's parser loops for ever on a processing instruction followed by text inside an
// element, so a chunk holding an instruction after the declaration is not ours and is refused
// before it is parsed.
bool hasNoLaterInstruction (const char* text)
{
    auto* rest = text;
    while (*rest == ' ' || *rest == '\t' || *rest == '\r' || *rest == '\n')
        ++rest;

    if (std::strncmp (rest, "<?xml", 5) == 0)
    {
        const auto* end = std::strstr (rest, "?>");
        if (end == nullptr)
            return false;
        rest = end + 2;
    }

    return std::strstr (rest, "<?") == nullptr;
}

// The framework's XML-to-binary form, read defensively: a host chunk is outside input, and the
// framework's own reader decodes invalid UTF-8 past the end of the chunk. The text is copied into
// a zero-terminated buffer and must be strictly valid UTF-8 before it is parsed; it ends at its
// first zero byte, as the framework's form does.
std::unique_ptr<juce::XmlElement> xmlFromChunk (const void* data, int sizeInBytes)
{
    constexpr uint32_t magicXmlNumber = 0x21324356;
    if (data == nullptr || sizeInBytes < 9 || juce::ByteOrder::littleEndianInt (data) != magicXmlNumber)
        return {};

    const auto declared = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));
    if (declared <= 0)
        return {};

    const auto length = std::min (sizeInBytes - 8, declared);
    juce::HeapBlock<char> text ((size_t) length + 1, true);
    std::memcpy (text.get(), juce::addBytesToPointer (data, 8), (size_t) length);

    const auto textLength = std::strlen (text.get());
    if (! isStrictUtf8 (reinterpret_cast<const unsigned char*> (text.get()), textLength))
        return {};

    if (! hasNoLaterInstruction (text.get()))
        return {};

    // Nothing but elements and attributes, nested no deeper than a saved state could be: the
    // parser and the value tree recurse once per level, and the state holds no text.
    if (thr::screenXml (text.get()).failed())
        return {};

    return juce::parseXML (juce::String (juce::CharPointer_UTF8 (text.get()),
                                         juce::CharPointer_UTF8 (text.get() + textLength)));
}
} // namespace

AmbyControlProcessor::AmbyControlProcessor (std::unique_ptr<thr::ThrPort> port)
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameters (*this, nullptr, "PARAMETERS", ambyc::createParameterLayout())
{
    auto state = parameters.state;
    takeAccentHue (state, {});
    state.setProperty (stateVersionId, 1, nullptr);

    sync = std::make_unique<AmpSync> (parameters, std::move (port));
    recorder = std::make_unique<SoundRecorder> (*sync);
    sync->startSoon();   // not before the host's message loop runs: a scan never reaches the amp

    setListPlayer = std::make_unique<SetListPlayer> (*sync, programRequests);
    setListPlayer->onProgramChanged = [this] { updateHostDisplay (ChangeDetails().withProgramChanged (true)); };

    // The wrapper starts listening to the parameters only once the processor is made.
    if (wrapperType == wrapperType_LV2)
        announceValuesLater();
}

AmbyControlProcessor::~AmbyControlProcessor()
{
    cancelPendingUpdate();
    closingHold = std::make_unique<MessageThreadHold>();
    setListPlayer.reset();
    recorder.reset();
    sync.reset();   // stops the link and releases the amplifier before the parameters go
}

const juce::String AmbyControlProcessor::getName() const
{
    return "Amby Control";
}

bool AmbyControlProcessor::isBusesLayoutSupported (BusesLayout const& layouts) const
{
    const auto out = layouts.getMainOutputChannelSet();
    if (out != juce::AudioChannelSet::mono() && out != juce::AudioChannelSet::stereo())
        return false;
    return layouts.getMainInputChannelSet() == out;
}

void AmbyControlProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    programRequests.handleMidi (midi);

    const int numSamples = buffer.getNumSamples();
    const int numIn = getTotalNumInputChannels();
    const int numOut = getTotalNumOutputChannels();

    for (int ch = numIn; ch < numOut && ch < buffer.getNumChannels(); ++ch)
        buffer.clear (ch, 0, numSamples);

    if (! scopeEnabled.load (std::memory_order_relaxed) || numSamples <= 0)
        return;

    const int divisor = std::max (1, numOut);
    const int channels = std::min (buffer.getNumChannels(), divisor);
    const float scale = 1.0f / (float) divisor;
    const auto written = scopeWritten.load (std::memory_order_relaxed);

    // The ring is filled in at most two runs (before and after the wrap), channel by channel.
    int done = 0;
    while (done < numSamples)
    {
        const int pos = (int) ((written + (uint32_t) done) % (uint32_t) scopeRingSize);
        const int run = std::min (numSamples - done, scopeRingSize - pos);
        float* dest = scopeRing.data() + pos;

        if (channels == 0)
            juce::FloatVectorOperations::clear (dest, run);
        else if (channels == 2)
            mixTwo (dest, buffer.getReadPointer (0, done), buffer.getReadPointer (1, done), scale, run);
        else
        {
            juce::FloatVectorOperations::copyWithMultiply (dest, buffer.getReadPointer (0, done), scale, run);
            for (int ch = 1; ch < channels; ++ch)
                juce::FloatVectorOperations::addWithMultiply (dest, buffer.getReadPointer (ch, done), scale, run);
        }
        done += run;
    }

    // Only this thread writes the counter, so a release store publishes the samples, and the rate
    // they were taken at with them; a read-modify-write would be a locked instruction that waits
    // for every store above to drain.
    scopeRate.store (getSampleRate(), std::memory_order_relaxed);
    scopeWritten.store (written + (uint32_t) numSamples, std::memory_order_release);
}

juce::AudioProcessorEditor* AmbyControlProcessor::createEditor()
{
   #if AMBY_HAS_EDITOR
    return new AmbyControlEditor (*this);
   #else
    return new juce::GenericAudioProcessorEditor (*this);
   #endif
}

void AmbyControlProcessor::takeAccentHue (juce::ValueTree& tree, juce::ValueTree const& fallback)
{
    // A hue that is not a finite number ("nan" and "inf" read as such) is no hue: it counts as
    // missing, so it is neither shown nor saved back.
    auto hasHue = [] (juce::ValueTree const& t)
    {
        return t.hasProperty (accentHueId) && std::isfinite ((double) t[accentHueId]);
    };

    if (! hasHue (tree))
        tree.setProperty (accentHueId, hasHue (fallback) ? fallback[accentHueId] : randomHue(), nullptr);

    accentHue.store ((float) juce::jlimit (0.0, 1.0, (double) tree[accentHueId]));
}

void AmbyControlProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    {
        // A restore still on its way is the project's state.
        const std::lock_guard<std::mutex> g (pendingLock);
        if (pendingTree.isValid())
        {
            destData = pendingChunk;
            return;
        }
    }

    auto copy = parameters.copyState();

    // The value tree holds a plain value as a float, which cannot always lead back to the exact
    // normalised value a host set; the chunk carries the value with the digits that do.
    for (auto* p : decibelParameters (parameters))
        for (auto child : copy)
            if (child[paramIdId].toString() == p->paramID)
                child.setProperty (paramValueId, exactNumber (p->plainOf (p->getValue())), nullptr);

    const auto saved = sync->savedState();
    copy.setProperty (ampSyncedId, saved.ampSynced, nullptr);
    copy.setProperty (soundNameId, saved.soundName, nullptr);
    saveLiveState (copy);

    if (auto xml = copy.createXml())
        copyXmlToBinary (*xml, destData);
}

void AmbyControlProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto xml = xmlFromChunk (data, sizeInBytes);
    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (parameters.state.getType().toString()))
        return;

    auto tree = juce::ValueTree::fromXml (*xml);
    if (! tree.isValid())
        return;

    // The tree must carry the state tree's own type, whatever case the file used.
    if (tree.getType() != parameters.state.getType())
    {
        juce::ValueTree renamed (parameters.state.getType());
        renamed.copyPropertiesAndChildrenFrom (tree, nullptr);
        tree = renamed;
    }

    {
        const std::lock_guard<std::mutex> g (pendingLock);
        pendingTree = tree;   // a later restore replaces one still waiting
        pendingChunk = juce::MemoryBlock (data, (size_t) sizeInBytes);
    }

    // A host may restore on a thread of its own: the tick waits until every value is in. When
    // the message thread does not come (its host may be waiting for this very thread), the
    // restore is made there as soon as it runs, and the call returns.
    const MessageThreadHold hold (hostHoldLimitMs);
    if (hold.isHeld())
        applyPendingState();
    else
        triggerAsyncUpdate();
}

void AmbyControlProcessor::applyPendingState()
{
    juce::ValueTree tree;
    {
        const std::lock_guard<std::mutex> g (pendingLock);
        std::swap (tree, pendingTree);
        pendingChunk.reset();
    }
    if (! tree.isValid())
        return;

    takeAccentHue (tree, parameters.state);
    tree.setProperty (stateVersionId, 1, nullptr);

    const bool ampSynced = tree.hasProperty (ampSyncedId) && (bool) tree[ampSyncedId];
    const auto soundName = tree[soundNameId].toString();
    tree.removeProperty (ampSyncedId, nullptr);
    tree.removeProperty (soundNameId, nullptr);

    restoreLiveState (tree);
    sync->restoreProject (tree, ampSynced, soundName);
    recorder->hostRestored();

    // The value tree took a decibel value as a float; the chunk's own digits give the exact
    // normalised value. As in the tree, the last child of an id counts, and one without a value
    // stands for the default. The engine treats the difference, a fraction of a float step, as no
    // change.
    for (auto* p : decibelParameters (parameters))
    {
        std::optional<double> plain;
        for (auto const& child : tree)
            if (child[paramIdId].toString() == p->paramID)
                plain = child.hasProperty (paramValueId) ? std::optional<double> ((double) child[paramValueId]) : std::nullopt;

        if (plain && std::isfinite (*plain))
            if (const auto exact = p->normalisedOf (*plain); exact != p->getValue())
                p->setValueNotifyingHost (exact);
    }

    if (wrapperType == wrapperType_LV2)
        announceValuesLater();
}

void AmbyControlProcessor::announceValuesLater()
{
    announceValues = true;
    triggerAsyncUpdate();
}

int AmbyControlProcessor::getNumPrograms()
{
    return SetListPlayer::numPrograms;
}

int AmbyControlProcessor::getCurrentProgram()
{
    return setListPlayer->currentProgram();
}

void AmbyControlProcessor::setCurrentProgram (int index)
{
    programRequests.requestProgram (index);
}

const juce::String AmbyControlProcessor::getProgramName (int index)
{
    return setListPlayer->programName (index);
}

void AmbyControlProcessor::saveLiveState (juce::ValueTree& copy) const
{
    setListPlayer->saveState (copy);
    copy.setProperty (tunerReferenceId, tunerReference.load(), nullptr);
}

void AmbyControlProcessor::restoreLiveState (juce::ValueTree& tree)
{
    setListPlayer->restoreState (tree);

    // A reference outside what the tuner offers (or none, in a project from before it) is 440 Hz.
    const auto text = tree[tunerReferenceId].toString().trim();
    const auto reference = text.getDoubleValue();
    const bool usable = text.isNotEmpty() && text.containsOnly ("0123456789.") && std::isfinite (reference)
                        && reference >= TunerNote::lowestReference && reference <= TunerNote::highestReference;
    tunerReference.store (usable ? reference : TunerNote::defaultReference);
    tree.removeProperty (tunerReferenceId, nullptr);
}

void AmbyControlProcessor::handleAsyncUpdate()
{
    applyPendingState();   // one that could not wait for the message thread

    if (announceValues.exchange (false))
        for (auto* p : getParameters())
            p->sendValueChangedMessageToListeners (p->getValue());
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new AmbyControlProcessor();
}
