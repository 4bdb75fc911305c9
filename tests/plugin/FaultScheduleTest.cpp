// Randomised fault schedules: a sequence, drawn from a numbered random start, of edits (editor gestures and host automation),
// changes on the amplifier, amplifier and cable faults, operations, state restores and waits of
// random length, against the real processor and the simulated THR30II. Once every fault is healed
// and the engine is quiet, the parameters must show what the amplifier holds, the last user edit
// of every slot must have reached the amplifier, the amplifier's presets must be what the last
// successful operation left, and every operation must have completed exactly once.
//
// A failure prints its start number and the step log. AMBY_SCHEDULE_START=<n> reruns one schedule;
// AMBY_SCHEDULE_COUNT=<n> and AMBY_SCHEDULE_SECONDS=<s> make a longer soak
// (FaultSchedule.Soak, which otherwise runs nothing).

#include "OperationSupport.h"

#include "sync/SlotValues.h"
#include "tests/core/ToneFixtures.h"
#include "thr/PresetFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <sstream>

using namespace optest;
using thr::SimulatedThr30;
using Req = thr::Thr30State::Request;
using Action = SimulatedThr30::FaultAction;
namespace s = ambyc;

namespace
{
// The answer time given to the harness's link. Late answers in fault() (20 to 400 ms) and the long
// pauses in wait() (200 to 600 ms) are drawn from it, so both fall on either side of a time-out;
// changing it moves all of them together.
constexpr int answerTimeoutMs = 200;

/** What last happened to a slot, as far as the final check is concerned. */
struct Fate
{
    // Edited means check() demands that the amplifier ends with this very value. Replaced means
    // something later or stronger has taken over, so only agreement between what is shown and what
    // the amplifier holds is asked for. Untouched is treated in the same way as Replaced.
    enum Kind { Untouched, Edited, Replaced };
    Kind kind = Untouched;
    float plain = 0.0f;     // the edit's plain value
    int step = -1;          // where it happened
};

/** The slots a user edits: every slot but the preset, whose choice replaces the sound. */
const std::vector<int>& editableSlots()
{
    static const std::vector<int> slots = []
    {
        std::vector<int> v;
        // Index 0 is the preset's slot, so counting from 1 leaves it out. edit() gives the preset
        // a branch of its own.
        for (int i = 1; i < s::numSlots; ++i)
            v.push_back (i);
        return v;
    }();
    return slots;
}

bool isTypeSlot (int slot) { return ambyc::typeUnitOf (slot) != 0; }

/** One schedule: its steps, what they did, and the checks at the end. */
struct Schedule
{
    // The start number seeds the generator, so the same number draws the same sequence as long as
    // the order and number of draws stay as they are. An extra draw anywhere shifts all that
    // follow it. The harness and the folder are kept by reference and must outlive the schedule.
    Schedule (unsigned startNumber, SyncHarness& harness, TempFolder& folder)
        : start (startNumber), rng (startNumber), h (harness), temp (folder)
    {
    }

    // Random numbers
    int uniform (int lo, int hi) { return std::uniform_int_distribution<int> (lo, hi) (rng); }
    bool chance (double p) { return std::bernoulli_distribution (p) (rng); }
    float unit() { return std::uniform_real_distribution<float> (0.0f, 1.0f) (rng); }

    // Puts the step number and the simulated time in front of the text. report() prints these
    // lines, so whatever changes the course of a schedule should be noted here, or the printout
    // cannot explain a failure.
    void note (std::string const& text)
    {
        std::ostringstream line;
        line << "#" << step << " @" << (int) h.simNowMs() << " ms: " << text;
        log.push_back (line.str());
    }

    // Refuse faults are counted when they are added and the count goes back to zero only when the
    // faults are cleared. A fault meant for the first request alone therefore still counts after
    // it has struck, and edits made meanwhile are not required to arrive.
    bool refusing() const { return refusals > 0; }

    //==============================================================================
    // Edits

    float randomValueFor (int slot)
    {
        // Levels and decibels are drawn anywhere in the parameter's range. The other kinds take
        // whole numbers with both ends included, so a range of 0 to 1 gives exactly 0 or 1.
        auto& p = h.param (slot);
        auto const& range = p.getNormalisableRange();
        const auto kind = ambyc::slots[(size_t) slot].kind;
        if (kind == s::kindLevel || kind == s::kindDecibels)
            return range.convertFrom0to1 (unit());
        return (float) uniform ((int) range.start, (int) range.end);
    }

    /** Whether an edit of the slot can reach the amp now: a setting that has no meaning under
        the types the parameters select (the effect's feedback under an effect type without one)
        cannot be sent, and is no edit the amp can hold. */
    bool sendable (int slot) { return slot == s::preset || isTypeSlot (slot) || h.sync().settingWrite (slot).has_value(); }

    /** A whole-sound change (a preset or a type) is not settled until a read after it is in:
        until then an edit of a setting may be made under types the amp no longer has, and what
        the amp keeps of it is the amp's to say. */
    void wholeSoundChanged() { wholeSoundReads = h.sync().fullReads.load(); }
    // The count must have passed the one noted at the change: if 3 full reads were in when the
    // type changed, only the 4th settles it. The starting value of -1 makes a fresh schedule count
    // as settled before any change.
    bool soundSettled() const { return h.sync().fullReads.load() > wholeSoundReads; }

    // Notes what the final check may demand of an edit. Call it once the parameter has its new
    // value, because sendable() goes by the types the parameters select at that moment. A caller
    // that lets time pass between the edit and this call hands in the answer it got at the edit.
    void record (int slot, float plainValue, std::optional<bool> couldSend = std::nullopt)
    {
        // This overrides even an answer the caller brought along: while the read after a
        // whole-sound change is still out, no setting edit is held against the amplifier.
        if (slot != s::preset && ! isTypeSlot (slot) && ! soundSettled())
            couldSend = false;
        if (slot == s::preset || isTypeSlot (slot))
        {
            // The sweep over all slots has to come before the slot's own entry is written below;
            // the other way round it would wipe out the very edit being recorded.
            wholeSoundChanged();
            // A preset chosen or a type changed: every other setting takes the amplifier's.
            for (auto& f : fate)
                f = { Fate::Replaced, 0.0f, step };
        }
        const bool canSend = couldSend.value_or (sendable (slot));
        // An edit the amplifier may refuse, or that cannot be sent, is entered as Replaced rather
        // than skipped. Skipping it would leave an older Edited entry in place, and check() would
        // then demand a value that is no longer the user's last.
        fate[(size_t) slot] = refusing() || ! canSend ? Fate { Fate::Replaced, 0.0f, step } : Fate { Fate::Edited, plainValue, step };
    }

    // Moves a parameter on the message thread as the editor does, with or without a gesture around
    // it. The value recorded is read back from the parameter, so the check compares with what the
    // parameter holds and not with what was asked for.
    void editorMove (int slot, float plainValue, bool gesture)
    {
        auto& p = h.param (slot);
        const float before = p.getValue();
        if (gesture)
            p.beginChangeGesture();
        p.setValueNotifyingHost (p.convertTo0to1 (plainValue));
        if (gesture)
            p.endChangeGesture();
        if (p.getValue() != before)   // a move to the value shown changes nothing
            record (slot, h.plain (slot));
    }

    // Sets the value from a real second thread, as a host playing automation may. The thread is
    // joined before anything is recorded, so the schedule's own members are touched by one thread
    // at a time and need no lock.
    void automationMove (int slot, float plainValue)
    {
        auto& p = h.param (slot);
        const float before = p.getValue();
        std::thread host ([&]
        {
            // The watch is told which thread plays the host for just as long as the value is being
            // set; afterwards the entry goes back to the id that stands for no thread.
            h.watch.hostThread = std::this_thread::get_id();
            p.setValueNotifyingHost (p.convertTo0to1 (plainValue));
            h.watch.hostThread = std::thread::id();
        });
        host.join();
        if (p.getValue() != before)
            record (slot, h.plain (slot));
    }

    // Out of ten draws, one chooses a preset, two drag a knob, two play automation and five make a
    // single move with a gesture.
    void edit()
    {
        const auto& slots = editableSlots();
        const int kind = uniform (0, 9);
        if (kind == 0)
        {
            const int preset = uniform (1, 5);
            note ("editor: preset " + std::to_string (preset));
            editorMove (s::preset, (float) preset, false);
        }
        else if (kind <= 2)
        {
            // A knob dragged: a burst of moves of one slot, ticks between some of them.
            const int slot = slots[(size_t) uniform (0, (int) slots.size() - 1)];
            const int moves = uniform (2, 8);
            note ("editor: drag " + std::string (ambyc::slots[(size_t) slot].id) + " x" + std::to_string (moves));
            // The value before the whole drag is kept, not the one before each move: the drag
            // counts as one edit with its last value, and a drag that ends where it began is not
            // recorded.
            const float before = h.param (slot).getValue();
            h.param (slot).beginChangeGesture();
            bool couldSend = false;
            for (int m = 0; m < moves; ++m)
            {
                auto& p = h.param (slot);
                p.setValueNotifyingHost (p.convertTo0to1 (randomValueFor (slot)));
                // Asked straight after the move and kept, because the pump below can bring in an
                // answer that changes the types. Asking at the end of the drag could then judge
                // the move by types it was not made under.
                couldSend = sendable (slot);   // as the last move found the types
                if (chance (0.3))
                    testwait::pump (10);
            }
            h.param (slot).endChangeGesture();
            if (h.param (slot).getValue() != before)
                record (slot, h.plain (slot), couldSend);
        }
        else if (kind <= 4)
        {
            const int count = uniform (2, 5);
            note ("automation: " + std::to_string (count) + " slots");
            for (int i = 0; i < count; ++i)
            {
                const int slot = slots[(size_t) uniform (0, (int) slots.size() - 1)];
                // Skipped slots are not drawn again, so a step announced with 5 slots may play
                // fewer, or none at all.
                if (slot == s::preset || isTypeSlot (slot))
                    continue;   // automation plays settings back, not sounds
                const float v = randomValueFor (slot);
                log.push_back ("   " + std::string (ambyc::slots[(size_t) slot].id) + " = " + std::to_string (v));
                automationMove (slot, v);
            }
        }
        else
        {
            const int slot = slots[(size_t) uniform (0, (int) slots.size() - 1)];
            const float v = randomValueFor (slot);
            note ("editor: " + std::string (ambyc::slots[(size_t) slot].id) + " = " + std::to_string (v));
            editorMove (slot, v, true);
        }
    }

    //==============================================================================
    // The amplifier

    void onAmp()
    {
        // A copy taken before anything is changed. The settings to choose from, their tags and the
        // types used to find the slot all come from this one moment.
        const auto st = h.amp->state();
        const int kind = uniform (0, 9);
        if (kind == 0)
        {
            const int preset = uniform (1, 5);
            note ("amp: recall " + std::to_string (preset));
            // The fates change only if the simulation accepted the recall. If it did not, the
            // sound is still the old one and earlier edits must still be found on the amplifier.
            if (h.amp->recallPreset (preset))
            {
                wholeSoundChanged();
                for (auto& f : fate)
                    f = { Fate::Replaced, 0.0f, step };
            }
        }
        else if (kind == 1)
        {
            // One of the first four typed units, then one of the types the simulation knows for
            // that unit, so the type always belongs to the unit it is set on.
            const auto unit = ambyc::typedUnits[(size_t) uniform (0, 3)];
            const auto types = thr::Thr30State::typesOf (unit);
            const auto type = types[(size_t) uniform (0, (int) types.size() - 1)];
            note ("amp: type " + juce::String::toHexString ((int) unit).toStdString() + " = " + std::to_string (type));
            if (h.amp->changeType (unit, type))
            {
                wholeSoundChanged();
                for (auto& f : fate)
                    f = { Fate::Replaced, 0.0f, step };
            }
        }
        else
        {
            // A knob on the amp; now and then the same setting is moved here at the same time.
            const auto settings = st.settings();
            if (settings.empty())
                return;
            const auto [unit, param] = settings[(size_t) uniform (0, (int) settings.size() - 1)];
            const auto tag = st.tagOf (unit, param);
            // A setting tagged as a float gets a continuous value from knobValue(); anything else
            // is treated as a switch and gets 0 or 1.
            const float value = tag == thr::tagFloat ? knobValue (unit) : (float) uniform (0, 1);
            note ("amp: knob " + juce::String::toHexString ((int) unit).toStdString() + "/"
                  + juce::String::toHexString ((int) param).toStdString() + " = " + std::to_string (value));
            // Finds the slot that shows this setting by asking where each slot lies under the
            // amplifier's current types, since the same slot can stand for another setting under
            // another type. It stays at -1 when no slot shows the setting; the knob is then turned
            // without touching any fate.
            int touched = -1;
            for (int slot = 0; slot < s::numSlots; ++slot)
                if (const auto a = ambyc::settingOf (slot, *st.unitType (0x10C), *st.unitType (0x10E), *st.unitType (0x114));
                    a && a->unit == unit && a->param == param)
                    touched = slot;
            const bool both = touched >= 0 && chance (0.3);
            if (both)
            {
                const float here = randomValueFor (touched);
                note ("editor at the same time: " + std::string (ambyc::slots[(size_t) touched].id) + " = " + std::to_string (here));
                // The order decides who must win. With the amplifier first, the editor's move is
                // the later one and is recorded as an edit that has to arrive. With the editor
                // first, the amplifier's turn follows, so the entry editorMove() has just made is
                // replaced.
                if (chance (0.5))
                {
                    h.amp->turnKnob (unit, param, value);
                    editorMove (touched, here, true);
                }
                else
                {
                    editorMove (touched, here, true);
                    h.amp->turnKnob (unit, param, value);
                    fate[(size_t) touched] = { Fate::Replaced, 0.0f, step };
                }
            }
            else if (h.amp->turnKnob (unit, param, value) && touched >= 0)
            {
                fate[(size_t) touched] = { Fate::Replaced, 0.0f, step };
            }
        }
    }

    // For unit 0x13C a draw of 0.25 becomes -96 + 24 = -72, so the values run from -96 to just
    // under 0. For other units the draw is used as it is.
    float knobValue (uint32_t unitCode)
    {
        // Levels 0..1 on most units; the noise gate's threshold and the volumes in decibels.
        if (unitCode == 0x13C)
            return -96.0f + 96.0f * unit();
        return unit();
    }

    //==============================================================================
    // Faults

    static std::optional<Req> anyOf (int which)
    {
        // Nine kinds, matching the range of -1 to 8 that fault() draws from. An index outside the
        // table, such as -1, gives no request, which fault() passes on as a fault on every
        // request. A kind added here is drawn only if that range grows too.
        static const Req kinds[] { Req::SetParam, Req::AskParam, Req::SetUnitType, Req::AskUnitType,
                                   Req::SelectPreset, Req::AskSystem, Req::AskPresetName, Req::Dump, Req::Upload };
        if (which < 0 || which >= (int) std::size (kinds))
            return std::nullopt;
        return kinds[which];
    }

    // Of thirteen draws, 0 to 2 clear the faults, 3 moves the cable, 4 releases held answers, 5
    // sets the latency and the rest add a fault. With no fault to clear, 0 to 2 add one as well.
    // Clearing here leaves the cable, the latency and held answers alone; heal() sees to those.
    void fault()
    {
        const int kind = uniform (0, 12);
        if (kind <= 2 && ! faults.empty())
        {
            note ("heal: faults cleared");
            h.amp->clearFaults();
            faults.clear();
            refusals = 0;
            return;
        }
        if (kind == 3)
        {
            if (unplugged)
            {
                note ("cable back in");
                replug();
            }
            else
            {
                note ("cable pulled");
                h.amp->unplug();
            }
            // Turned over only after replug() or unplug() has run. heal() relies on it to know
            // whether the cable still has to go back in.
            unplugged = ! unplugged;
            return;
        }
        if (kind == 4)
        {
            note ("held answers released: " + std::to_string (h.amp->releaseHeld()));
            return;
        }
        if (kind == 5)
        {
            const int latency = chance (0.5) ? 0 : uniform (1, 30);
            note ("latency " + std::to_string (latency) + " ms");
            h.amp->setLatency (latency);
            return;
        }

        SimulatedThr30::Fault f;
        f.request = anyOf (uniform (-1, 8));
        // 0 means the fault strikes each time, which the note calls "always"; 1 to 3 name the one
        // matching request it strikes.
        f.nth = chance (0.5) ? uniform (1, 3) : 0;
        // Hold and SwapParts are not in this table, so random schedules do not draw them, although
        // faultName() has words for both.
        static const Action actions[] { Action::Silence, Action::Ready, Action::Refuse, Action::Delay,
                                        Action::Duplicate, Action::ReadyAround, Action::Garble,
                                        Action::DropPart, Action::RepeatPart, Action::Short,
                                        Action::ReadyThenLate, Action::ExtraParts, Action::EndlessDump };
        f.action = actions[(size_t) uniform (0, (int) std::size (actions) - 1)];
        // From 20 to 400 ms against an answer time of 200 ms: some late answers still arrive in
        // time, while others come after the link has given up on them.
        f.delayMs = uniform (20, 2 * answerTimeoutMs);
        f.word = 0x7fc00000u;   // a float that is not a number
        f.part = uniform (0, 2);
        if (f.action == Action::Garble && f.request != Req::AskParam && f.request != Req::AskSystem && f.request != Req::AskUnitType)
            f.request = Req::AskParam;   // a value that is not a number: damage only a value can show
        if (f.action == Action::Duplicate && chance (0.5))
            f.delayMs = 0;      // the copy waits for a release
        if (f.action == Action::ExtraParts)
            f.part = uniform (1, 3);
        // This comes after the general draws so as to overrule them: the fault is tied to dump
        // requests, its delay becomes 1 to 20 ms, and the word that is not a number, set above, is
        // cleared.
        if (f.action == Action::EndlessDump)
        {
            f.request = Req::Dump;
            f.delayMs = uniform (1, 20);
            f.word = 0;
        }
        if (f.action == Action::Silence && f.nth == 0)
            f.nth = 1;   // an amp that never answers again is a cable pulled
        note (std::string ("fault: ") + faultName (f.action) + " on " + (f.request ? thr::Thr30State::nameOf (*f.request) : "every request")
              + (f.nth > 0 ? " #" + std::to_string (f.nth) : std::string (" always")));
        h.amp->addFault (f);
        // The schedule's own list is only asked whether it is empty, to decide if there is
        // anything to clear. It must be emptied wherever the simulation's faults are cleared.
        faults.push_back (f);
        if (f.action == Action::Refuse)
            ++refusals;
    }

    /** Puts the cable back once the link has seen it out. (Out and in again between two of the
        link's looks at the port, with nothing sent meanwhile, the link cannot tell: the amp's
        changes in that moment stay unknown until something is sent.) */
    void replug()
    {
        // The result is not looked at: if the link does not notice within the pump's limit, the
        // cable goes back in all the same.
        testwait::pumpUntil ([this] { return ! h.sync().isConnected(); });
        h.amp->replug();
    }

    static const char* faultName (Action a)
    {
        switch (a)
        {
            case Action::Silence:     return "no answer";
            case Action::Ready:       return "ready instead of the answer";
            case Action::Refuse:      return "refuse";
            case Action::Delay:       return "late answer";
            case Action::Hold:        return "held answer";
            case Action::Garble:      return "damaged value";
            case Action::Short:       return "short answer";
            case Action::DropPart:    return "dump part dropped";
            case Action::RepeatPart:  return "dump part repeated";
            case Action::SwapParts:   return "dump parts swapped";
            case Action::Duplicate:   return "duplicate answer";
            case Action::ReadyAround: return "ready around the answer";
            case Action::ReadyThenLate: return "ready, then the answer late";
            case Action::ExtraParts:  return "dump with more parts than announced";
            case Action::EndlessDump: return "endless dump";
            default:                  return "other";
        }
    }

    //==============================================================================
    // Operations

    struct Started
    {
        std::string what;
        int expected = 1;      // completions it must have: 1, or 0 when it was refused
        int calls = 0;
        bool ok = false;
        std::function<void()> onSuccess;
    };

    // Registers an operation before it is started and returns the completion to hand over. The
    // caller must find out beforehand whether another operation is running: a refused one is
    // listed with 0 expected completions, so check() also catches a completion that should not
    // have come. The record is shared between the list and the callback, and a second call is
    // therefore counted too.
    AmpSync::Completion track (std::string const& what, bool started, std::function<void()> onSuccess = {})
    {
        auto op = std::make_shared<Started>();
        op->what = what + " (step " + std::to_string (step) + ")";
        op->expected = started ? 1 : 0;
        op->onSuccess = std::move (onSuccess);
        operations.push_back (op);
        return [this, op] (juce::Result const& r)
        {
            ++op->calls;
            op->ok = r.wasOk();
            log.push_back ("   completed: " + op->what + ": " + (r.wasOk() ? std::string ("ok") : r.getErrorMessage().toStdString()));
            if (! juce::MessageManager::existsAndIsCurrentThread())
                ++offMessageThread;
            // What the schedule expects of the presets moves only on success. A failure clears
            // presetsKnown for the rest of the schedule, as nothing sets it again; check() then
            // leaves out the comparison with the expected names.
            if (r.wasOk() && op->onSuccess)
                op->onSuccess();
            else if (r.failed())
                presetsKnown = false;   // a failed write may have left any preset half-written
        };
    }

    // For changes that replace the whole sound from outside the parameters: earlier edits are no
    // longer demanded, and new setting edits are demanded only after the next full read.
    void replaceAll()
    {
        wholeSoundChanged();
        for (auto& f : fate)
            f = { Fate::Replaced, 0.0f, step };
    }

    void operation()
    {
        auto& sync = h.sync();
        // Taken before any call into the engine, because starting an operation changes the answer.
        // It gives track() the expected number of completions and decides below whether the fates
        // change.
        const bool free = ! sync.operationInProgress();
        const int kind = uniform (0, 8);
        const int index = uniform (0, 4);
        // The step number makes the name different at each store, so the name found at the end
        // tells which store was the last to succeed.
        const juce::String name ("Sched " + juce::String (step));
        switch (kind)
        {
            case 0:
                note ("operation: store in " + std::to_string (index + 1));
                // The expected name changes in the completion, not here: until the operation has
                // succeeded, the amplifier may still hold the old name.
                sync.saveToAmp (index, name, track ("store", free, [this, index, name] { setPresetName (index, name); }));
                if (free)
                    fate[s::preset] = { Fate::Replaced, 0.0f, step };   // the amp is left on the slot stored
                break;
            case 1:
                note ("operation: preset file");
                sync.savePresetFile (temp.file ("sound-" + juce::String (step) + ".thrl6p"), name, track ("preset file", free));
                break;
            case 2:
            {
                note ("operation: backup");
                const auto file = temp.file ("backup-" + juce::String (step) + ".thrl6a");
                // Only a backup that succeeded becomes the file to restore, together with the
                // names the amplifier holds at that moment. The two are set together so that a
                // later restore knows what its file should bring back.
                const bool started = sync.backUp (file, track ("backup", ! sync.operationInProgress(),
                                                                [this, file] { backupFile = file; backupNames = h.amp->state().presets; }));
                if (! started)
                    note ("   refused: another operation runs");
                break;
            }
            case 3:
            {
                // Until a backup has succeeded there is nothing to restore, and the step passes
                // without a note.
                if (backupFile == juce::File())
                    return;
                note ("operation: restore " + backupFile.getFileName().toStdString());
                // A copy for the completion, so that it uses the names belonging to this file
                // whatever backupNames holds by then.
                const auto names = backupNames;
                const bool started = sync.restore (backupFile, track ("restore", ! sync.operationInProgress(),
                                                                       [this, names] { for (int i = 0; i < 5; ++i) setPresetName (i, names[(size_t) i].name); }));
                if (started)
                    replaceAll();
                break;
            }
            case 4:
                note ("operation: system setting");
                // Has no completion and belongs to no slot, so neither the list of operations nor
                // the fates take part. It serves to put another request among the others.
                sync.setSystem (2, (double) uniform (0, 1));
                break;
            case 5:
            {
                note ("library: a sound played");
                const auto file = temp.file ("library-" + juce::String (step) + ".thrl6p");
                auto tone = tonefixtures::makeTone (chance (0.5) ? "THR30_Carmen" : "THR30_SR101");
                // The sound counts as replaced only if the file was written and then opened. A
                // failure of either leaves the earlier edits in force.
                if (thr::writePresetFile (file, "Library " + juce::String (step), tone).wasOk()
                    && sync.openPresetFile (file).wasOk())
                    replaceAll();
                break;
            }
            case 6:
            {
                note ("operation: amp to library");
                // The receiving function accepts whatever was read, so the step tests the reading
                // and its completion. Nothing on the amplifier is meant to change, and the fates
                // stay as they are.
                const bool started = sync.readPresets ([] (std::vector<thr::SetlistPreset> const&) { return juce::Result::ok(); },
                                                       track ("amp to library", ! sync.operationInProgress()));
                if (! started)
                    note ("   refused: another operation runs");
                break;
            }
            case 7:
            {
                note ("operation: library to amp, slot " + std::to_string (index + 1));
                auto tone = tonefixtures::makeTone ("THR30_Carmen");
                // Unlike storing the current sound, this brings another sound to the amplifier, so
                // all the slots are marked as replaced and not just the preset.
                sync.saveSoundToAmp (index, name, tone, track ("library to amp", free, [this, index, name] { setPresetName (index, name); }));
                if (free)
                    replaceAll();
                break;
            }
            default:
            {
                note ("operation: preset reloaded");
                sync.reloadPreset();
                replaceAll();
                break;
            }
        }
    }

    void setPresetName (int index, juce::String const& name)
    {
        expectedNames[(size_t) index] = name;
    }

    //==============================================================================
    // The host

    void host()
    {
        // The first call must save, as there is nothing to restore yet. After that about four in
        // ten calls save anew, and the others restore the last saved state, which may be many
        // steps old.
        if (chunk.getSize() == 0 || chance (0.4))
        {
            chunk.reset();
            h.processor->getStateInformation (chunk);
            note ("host: state saved");
            return;
        }
        note ("host: state restored");
        h.processor->setStateInformation (chunk.getData(), (int) chunk.getSize());
        replaceAll();
    }

    // Four in ten steps add no pause, four wait 10 to 50 ms and two wait 200 to 600 ms. Without
    // pauses several actions pile up before the engine can answer; the long ones let requests run
    // out.
    void wait()
    {
        int ms = 0;
        const int kind = uniform (0, 9);
        if (kind <= 3)
            ms = 0;
        else if (kind <= 7)
            ms = 10 * uniform (1, 5);
        else
            ms = uniform (answerTimeoutMs, 3 * answerTimeoutMs);   // past a time-out
        if (ms > 0)
            note ("wait " + std::to_string (ms) + " ms");
        testwait::pump (ms);
    }

    //==============================================================================
    void run (int steps)
    {
        // The names before the first step are the starting point, so a schedule without any store
        // must end with the names it began with.
        const auto before = h.amp->state();
        for (int i = 0; i < 5; ++i)
            expectedNames[(size_t) i] = before.presets[(size_t) i].name;

        // The counter is the member and not a local variable: notes, fates, file names and preset
        // names all read it. After the loop it equals the number of steps, so the notes of heal()
        // carry #60 in a schedule of 60.
        for (step = 0; step < steps; ++step)
        {
            // Out of a hundred: 35 edits, 15 changes on the amplifier, 15 faults, 10 operations
            // and 5 host steps. The remaining 20 do nothing but wait.
            const int kind = uniform (0, 99);
            if (kind < 35)       edit();
            else if (kind < 50)  onAmp();
            else if (kind < 65)  fault();
            else if (kind < 75)  operation();
            else if (kind < 80)  host();
            wait();
        }
    }

    /** Heals every fault and waits until the engine is connected and has nothing left to do. */
    bool heal()
    {
        note ("heal everything");
        // The faults go first, so that reconnecting and reading again are not struck by them. The
        // cable follows, and held answers are released last, since the wait below also asks that
        // none is held.
        h.amp->clearFaults();
        faults.clear();
        refusals = 0;
        h.amp->setLatency (0);
        if (unplugged)
            replug();
        unplugged = false;
        h.amp->releaseHeld();

        auto& sync = h.sync();
        return testwait::pumpUntil ([&]
        {
            // All of these must hold at the same moment. A connected and idle engine with a read
            // still to be retried, for instance, would go on to change values after check() had
            // looked. The result is false if this does not come about within the pump's limit.
            return sync.isConnected() && sync.ampSynced.load() && h.idle() && h.amp->held() == 0 && ! sync.readRetryPending;
        });
    }

    /** The differences between what the engine shows and what the amplifier holds, and the user
        edits that did not reach it; empty when everything agrees. */
    std::vector<std::string> check()
    {
        // Meaningful only after heal() has returned true; before that, differences are to be
        // expected. Differences are collected instead of stopping at the first, as several slots
        // going wrong together say more about the cause.
        std::vector<std::string> wrong;
        const auto st = h.amp->state();
        const auto ampCode = *st.unitType (0x10C), effectCode = *st.unitType (0x10E), reverbCode = *st.unitType (0x114);

        auto describe = [] (int slot) { return std::string (ambyc::slots[(size_t) slot].id); };

        for (int slot = 0; slot < s::numSlots; ++slot)
        {
            const float shown = h.plain (slot);
            std::optional<float> onAmp;
            if (slot == s::preset)
            {
                // The parameter counts presets from 1 and the amplifier from 0, so a shown 3
                // matches a selected 2. A value below 1 names no preset, and the slot is then not
                // compared.
                if (shown >= 1.0f)
                    onAmp = (float) (st.selected + 1);
            }
            else if (isTypeSlot (slot))
            {
                // Types are compared by the amplifier's codes, not by the parameter's value, and
                // this branch finishes the slot itself; the comparison of values further down is
                // not for types.
                const auto unit = ambyc::typeUnitOf (slot);
                if (ambyc::typeCodeOf (slot, shown) != *st.unitType (unit))
                    wrong.push_back (describe (slot) + ": shows type " + std::to_string (ambyc::typeCodeOf (slot, shown))
                                     + ", the amp has " + std::to_string (*st.unitType (unit)));
                if (fate[(size_t) slot].kind == Fate::Edited
                    && ambyc::typeCodeOf (slot, fate[(size_t) slot].plain) != *st.unitType (unit))
                    wrong.push_back (describe (slot) + ": the edit at step " + std::to_string (fate[(size_t) slot].step) + " was lost");
                continue;
            }
            else if (const auto a = ambyc::settingOf (slot, ampCode, effectCode, reverbCode))
            {
                if (const auto v = st.value (a->unit, a->param))
                    onAmp = ambyc::fromAmp (ambyc::slots[(size_t) slot].kind, *v);
            }

            // A slot without a setting under the amplifier's current types, or without a value
            // there, has nothing to be compared with.
            if (! onAmp)
                continue;
            const auto kind = ambyc::slots[(size_t) slot].kind;
            // Levels and decibels are equal when they fall on the same displayed step, which
            // allows for small differences from converting between the two scales. The other kinds
            // are compared as whole numbers.
            auto same = [kind] (float a, float b)
            {
                return kind == s::kindLevel || kind == s::kindDecibels ? ambyc::displayStep (kind, a) == ambyc::displayStep (kind, b)
                                                                       : std::lround (a) == std::lround (b);
            };
            if (! same (shown, *onAmp))
                wrong.push_back (describe (slot) + ": shows " + std::to_string (shown) + ", the amp has " + std::to_string (*onAmp));
            // A check of its own, because an edit can be lost without the two sides differing: if
            // the engine dropped it and read the old value back, the display and the amplifier
            // would agree.
            if (fate[(size_t) slot].kind == Fate::Edited && ! same (fate[(size_t) slot].plain, *onAmp))
                wrong.push_back (describe (slot) + ": the edit to " + std::to_string (fate[(size_t) slot].plain) + " at step "
                                 + std::to_string (fate[(size_t) slot].step) + " was lost (the amp has " + std::to_string (*onAmp) + ")");
        }

        // This compares the amplifier with the last successful store. The block after it compares
        // the names shown with the amplifier's, and runs even when a failed operation has made the
        // expected names unknown.
        if (presetsKnown)
            for (size_t i = 0; i < 5; ++i)
                if (st.presets[i].name != expectedNames[i])
                    wrong.push_back ("preset " + std::to_string (i + 1) + " is named \"" + st.presets[i].name.toStdString()
                                     + "\", the last store left \"" + expectedNames[i].toStdString() + "\"");

        {
            auto& sync = h.sync();
            // The engine's names are read under its own lock, which is held only for this block.
            const std::lock_guard<std::mutex> g (sync.lock);
            for (size_t i = 0; i < 5; ++i)
                if (sync.presetNames[i] != st.presets[i].name)
                    wrong.push_back ("preset " + std::to_string (i + 1) + " is shown as \"" + sync.presetNames[i].toStdString()
                                     + "\", the amp has \"" + st.presets[i].name.toStdString() + "\"");
        }

        // Finds an operation that never completed, one that completed twice, and a refused one
        // that completed after all.
        for (auto const& op : operations)
            if (op->calls != op->expected)
                wrong.push_back (op->what + " completed " + std::to_string (op->calls) + " times, expected "
                                 + std::to_string (op->expected));
        if (offMessageThread > 0)
            wrong.push_back ("a completion came off the message thread");
        return wrong;
    }

    // The number of requests report() prints: 40 unless the variable is set. Text that is not a
    // number reads as 0 and prints none.
    static int tailLength() { const auto* v = std::getenv ("AMBY_SCHEDULE_WIRE"); return v != nullptr ? std::atoi (v) : 40; }

    std::string report (std::vector<std::string> const& wrong) const
    {
        std::ostringstream out;
        out << "schedule " << start << " (rerun with AMBY_SCHEDULE_START=" << start << "):\n";
        for (auto const& w : wrong)
            out << "  WRONG: " << w << "\n";
        out << "steps:\n";
        for (auto const& l : log)
            out << "  " << l << "\n";
        out << "the last requests on the wire (op, words; AMBY_SCHEDULE_WIRE=<n> shows more):\n";
        const auto sent = synctest::sentRequests (*h.amp);
        // With 100 requests and a tail of 40, printing starts at index 60. The sizes are compared
        // first because they are unsigned: with fewer than 40 requests the subtraction would wrap
        // round to a huge index.
        for (size_t i = sent.size() > (size_t) tailLength() ? sent.size() - (size_t) tailLength() : 0; i < sent.size(); ++i)
        {
            out << "  @" << (int) sent[i].timeMs << " ms: " << std::hex << sent[i].op;
            for (auto w : sent[i].words)
                out << " " << w;
            // The switch to hexadecimal stays on in the stream, so it is undone here; otherwise
            // the next line's time would be printed in hexadecimal too.
            out << std::dec << "\n";
        }
        return out.str();
    }

    unsigned start;
    std::mt19937 rng;
    SyncHarness& h;
    TempFolder& temp;
    int step = 0;
    std::vector<std::string> log;
    // One entry per slot, overwritten by each later event, so only the last thing that happened to
    // a slot counts in the end.
    std::array<Fate, s::numSlots> fate {};
    std::vector<SimulatedThr30::Fault> faults;
    int refusals = 0;
    bool unplugged = false;
    juce::MemoryBlock chunk;
    juce::File backupFile;
    std::array<thr::Thr30State::Preset, 5> backupNames;
    std::array<juce::String, 5> expectedNames;
    bool presetsKnown = true;
    int wholeSoundReads = -1;
    std::vector<std::shared_ptr<Started>> operations;
    int offMessageThread = 0;
};

/** Runs one schedule on a new harness; an empty text when it converged. */
std::string runSchedule (unsigned start, int steps)
{
    // Declared before the harness and so destroyed after it: the folder is still there while the
    // processor is being taken down.
    TempFolder temp;
    SyncHarness h ({}, answerTimeoutMs);
    if (! h.connect())
        return "schedule " + std::to_string (start) + ": did not connect";

    Schedule schedule (start, h, temp);
    schedule.run (steps);
    if (! schedule.heal())
        return schedule.report ({ "never became quiet after every fault was healed" });
    const auto wrong = schedule.check();
    // Counts parameter changes seen by the harness's watch. The schedule's own counter is about
    // completions; either of them above zero fails the schedule.
    const int offThread = h.watch.offMessageThread.load();
    if (! wrong.empty() || offThread > 0)
    {
        auto all = wrong;
        if (offThread > 0)
            all.push_back ("a parameter was set off the message thread");
        return schedule.report (all);
    }
    return {};
}

// An unset or empty variable gives the fallback. Text that does not begin with a number gives 0
// and not the fallback.
int fromEnvironment (const char* name, int fallback)
{
    const auto* v = std::getenv (name);
    return v != nullptr && *v != 0 ? std::atoi (v) : fallback;
}

constexpr int stepsPerSchedule = 60;

/** The starts CI runs: a fixed set, in groups that ctest runs side by side. */
struct StartGroup
{
    // A group of { 101, 4 } runs the starts 101, 102, 103 and 104.
    unsigned first;
    unsigned count;
};

void PrintTo (StartGroup const& g, std::ostream* out) { *out << "starts " << g.first << " to " << g.first + g.count - 1; }

/** Starts per group: a sanitizer build runs fewer of them, so that its stage grows by less than a
    minute (the thread sanitizer's runs every test three times). */
#if defined(__has_feature)
 #if __has_feature(thread_sanitizer)
  #define AMBY_SCHEDULE_STARTS 1u
 #elif __has_feature(address_sanitizer)
  #define AMBY_SCHEDULE_STARTS 2u
 #endif
#endif
#ifndef AMBY_SCHEDULE_STARTS
 // The default, when neither sanitizer was found above. With the four groups below it makes 16
 // starts, against 8 with 2 per group and 4 with 1. The test for __has_feature stands in an #if of
 // its own because a compiler without it could not parse the inner lines.
 #define AMBY_SCHEDULE_STARTS 4u
#endif

struct FaultSchedule : ::testing::TestWithParam<StartGroup>
{
};
} // namespace

TEST_P (FaultSchedule, ConvergesToTheAmpAndKeepsEveryEdit)
{
    if (const int one = fromEnvironment ("AMBY_SCHEDULE_START", -1); one >= 0)
    {
        // The test exists once per group, and without this the same start would run four times.
        // The group beginning at 1 does the work whatever start is asked for, so that group must
        // remain in the list below.
        if (GetParam().first != 1)
            GTEST_SKIP() << "one start is rerun by the first group";
        // Only a rerun and the soak listen to AMBY_SCHEDULE_STEPS. A failure found with another
        // number of steps needs the same number again to be repeated in full.
        const auto failure = runSchedule ((unsigned) one, fromEnvironment ("AMBY_SCHEDULE_STEPS", stepsPerSchedule));
        EXPECT_TRUE (failure.empty()) << failure;
        return;
    }

    const auto group = GetParam();
    for (unsigned start = group.first; start < group.first + group.count; ++start)
    {
        const auto failure = runSchedule (start, stepsPerSchedule);
        EXPECT_TRUE (failure.empty()) << failure;
        if (! failure.empty())
            break;   // one step log is enough to read
    }
}

INSTANTIATE_TEST_SUITE_P (Starts, FaultSchedule,
                          ::testing::Values (StartGroup { 1, AMBY_SCHEDULE_STARTS }, StartGroup { 101, AMBY_SCHEDULE_STARTS },
                                             StartGroup { 201, AMBY_SCHEDULE_STARTS }, StartGroup { 301, AMBY_SCHEDULE_STARTS }),
                          [] (::testing::TestParamInfo<StartGroup> const& group) { return "from" + std::to_string (group.param.first); });

/** A soak by hand: AMBY_SCHEDULE_COUNT schedules (or as many as AMBY_SCHEDULE_SECONDS allow)
    from start AMBY_SCHEDULE_FIRST (default 1000). Nothing runs without a count or a time. */
TEST (FaultScheduleSoak, ManyStarts)
{
    const int count = fromEnvironment ("AMBY_SCHEDULE_COUNT", 0);
    const int seconds = fromEnvironment ("AMBY_SCHEDULE_SECONDS", 0);
    if (count <= 0 && seconds <= 0)
        return;

    const auto first = (unsigned) fromEnvironment ("AMBY_SCHEDULE_FIRST", 1000);
    // With no time given, the end lies a thousand million seconds away, so the count alone stops
    // the loop. With both given, whichever is reached first does.
    const auto end = juce::Time::getMillisecondCounterHiRes() + 1000.0 * (seconds > 0 ? seconds : 1.0e9);
    int failures = 0, ran = 0;
    // The time is looked at between schedules, so one that has begun runs to its end even past the
    // limit. A failure does not stop the soak; each is reported with its own start number.
    for (unsigned start = first; (count <= 0 || ran < count) && juce::Time::getMillisecondCounterHiRes() < end; ++start, ++ran)
    {
        const auto failure = runSchedule (start, fromEnvironment ("AMBY_SCHEDULE_STEPS", stepsPerSchedule));
        if (! failure.empty())
        {
            ++failures;
            ADD_FAILURE() << failure;
        }
    }
    std::printf ("fault schedules: %d run, %d steps each, %d failed\n", ran, fromEnvironment ("AMBY_SCHEDULE_STEPS", stepsPerSchedule), failures);
}
