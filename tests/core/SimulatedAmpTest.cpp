// The simulated THR30II on its own, driven frame by frame: what it answers, what it holds, the
// reports it sends by itself and its switchable faults.

#include "LinkTestSupport.h"

#include "thr/Answers.h"
#include "thr/Requests.h"
#include "thr/Slots.h"
#include "thr/UnitTypes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

using namespace linktest;
using thr::Bytes;
using thr::FrameList;
using thr::SimulatedThr30;
using thr::Thr30State;
using Req = Thr30State::Request;
using FaultAction = SimulatedThr30::FaultAction;

namespace
{
/** Talks to the simulated amplifier the way the link would, one request at a time. */
class Host
{
public:
    // The result of open() is dropped here, so a test that cares whether the connection came up
    // calls open() itself and checks it. The body runs after every member is constructed, so a
    // message delivered straight away finds the mutex and the inbox ready.
    explicit Host (SimulatedThr30& a) : amp (a) { open(); }
    ~Host() { amp.close(); }   // no delivery into a destroyed inbox

    // Connects, or connects again after a replug. The callback copies the bytes into the inbox
    // under the lock, because delivery can run beside the waiting test. Neither the inbox nor the
    // counter is reset, so messages from an earlier session stay queued and are read first.
    bool open()
    {
        return amp.open ([this] (const uint8_t* d, size_t n) {
            const std::lock_guard<std::mutex> g (m);
            inbox.push_back (Bytes (d, d + n));
            cv.notify_all();
        });
    }

    /** The next message from the amplifier, or nothing within timeoutMs. */
    std::optional<Bytes> next (int timeoutMs = patienceMs)
    {
        // The predicate is checked before waiting, so a message that arrived earlier is returned
        // at once, and a spurious wake-up does not end the wait. Messages leave in the order they
        // were delivered.
        std::unique_lock<std::mutex> l (m);
        if (! cv.wait_for (l, std::chrono::milliseconds (timeoutMs), [&] { return ! inbox.empty(); }))
            return std::nullopt;
        auto b = std::move (inbox.front());
        inbox.pop_front();
        return b;
    }

    // Lets build make the frames from the counter it is given, then moves the counter on by the
    // number of frames, wrapping at 128: two frames built at 127 leave it at 1. The counter moves
    // even if a send fails, and the first failing frame stops the rest.
    bool send (std::function<FrameList (int)> const& build)
    {
        const auto frames = build (counter);
        counter = (counter + (int) frames.size()) % 128;
        for (auto const& f : frames)
            if (! amp.send (f))
                return false;
        return true;
    }

    /** Sends a request and returns the frame that answers it. */
    std::optional<thr::Frame> ask (std::function<FrameList (int)> const& build, int timeoutMs = patienceMs)
    {
        // The next message is taken as the answer without comparing counters. The inbox must
        // therefore be empty beforehand, or a leftover message passes for the answer. A timeout, a
        // failed send and a message that does not parse all come back as nothing.
        if (! send (build))
            return std::nullopt;
        const auto message = next (timeoutMs);
        return message ? thr::parseSysex (*message) : std::nullopt;
    }

    /** The acknowledgement word of the answer: 0 accepted, 0xffffffff refused. */
    std::optional<uint32_t> write (std::function<FrameList (int)> const& build)
    {
        // No answer gives an empty optional, which equals neither 0 nor the refusal word, so
        // comparing the result with either of them also fails when the amplifier stayed silent.
        const auto f = ask (build);
        return f ? thr::answerWord (*f) : std::nullopt;
    }

    // The fatal assertion leaves only this function, not the calling test, which runs on after a
    // failed activation. The activation takes two frames and so uses up two counter values.
    void activate() { ASSERT_EQ (write ([] (int c) { return thr::activate (thr::activationCode, c); }), 0u); }

    /** Whether nothing is on its way before the answer to a question asked now (the firmware
        query, which the amplifier always answers): nothing more comes of what was sent before. */
    bool nothingMoreComes()
    {
        // Relies on the inbox being read in order: an earlier answer would come out first and fail
        // the comparison with the firmware word. This saves waiting out a full timeout to prove
        // silence. It works before activation too. After a false result the firmware answer may
        // still be on its way and disturb the next ask().
        if (! send ([] (int c) { return thr::askFirmware (c); }))
            return false;
        const auto message = next();
        const auto f = message ? thr::parseSysex (*message) : std::nullopt;
        return f && thr::answerWord (*f) == amp.state().firmware;
    }

    // Must outlive the host, whose destructor calls close() on it. The tests declare the amplifier
    // before the host, so the host is destroyed first.
    SimulatedThr30& amp;
    // The counter for the first frame of the next request, from 0 to 127. It carries on across a
    // reopen.
    int counter = 0;

private:
    // Guards the inbox, which the delivery callback fills and next() empties.
    std::mutex m;
    std::condition_variable cv;
    std::deque<Bytes> inbox;
};

// Compared with acknowledgement words. The same number also appears in these tests as a unit
// address, where it has nothing to do with a refusal.
constexpr uint32_t refused = 0xffffffffu;

// Reads one setting back as a double, whatever its tag. No answer, an answer that is not a value
// and a non-zero result all give nothing, so an empty result alone does not tell a refusal from
// silence.
std::optional<double> askValue (Host& host, uint32_t unit, uint32_t param)
{
    const auto f = host.ask ([&] (int c) { return thr::askParam (unit, param, c); });
    const auto v = f ? thr::valueAnswer (*f) : std::nullopt;
    if (! v || v->result != 0)
        return std::nullopt;
    // Float settings travel as their bit pattern and have to be converted back; the other tags
    // carry the number itself, and a double holds each 32-bit integer exactly.
    return v->type == thr::tagFloat ? (double) thr::bitsToFloat (v->value) : (double) v->value;
}

// Builds a preset upload: a header frame under counter s, then the records in pieces of at most
// 210 bytes, all under s + 1 and numbered from part 0. For 300 bytes into preset 3 the header
// words are 13, 320, 2, 312, 0, 1, 0, followed by pieces of 210 and 90 bytes. The 320 covers the
// five words after it plus the records, the 312 the last three words plus the records. Presets
// count from 1 here and from 0 on the wire.
FrameList uploadFrames (int preset, Bytes const& records, int s)
{
    const auto l = (uint32_t) records.size();
    FrameList frames { thr::sysex (1, s, thr::words ({ 13, l + 20, (uint32_t) preset - 1, l + 12, 0, 1, 0 }), 0) };
    int part = 0;
    for (size_t at = 0; at < records.size(); at += 210, ++part)
        frames.push_back (thr::sysex (1, s + 1, Bytes (records.begin() + (std::ptrdiff_t) at,
                                                       records.begin() + (std::ptrdiff_t) std::min (records.size(), at + 210)), part));
    return frames;
}

// Asks for the current settings in a single frame. The answer is split over several messages, so
// it goes out with send() and the parts are collected with next(); ask() would return just the
// first part.
FrameList askDump (int c) { return { thr::sysex (1, c, thr::words ({ 12, 4, 0xffffffffu }), 0) }; }
} // namespace

//==============================================================================
TEST (SimulatedAmp, AnswersOnlyActivationAndFirmwareUntilActivated)
{
    SimulatedThr30 amp;
    Host host (amp);

    // Sent with send() and not ask(), since no answer is expected. The firmware query that follows
    // shows the question was dropped and not merely slow.
    ASSERT_TRUE (host.send ([] (int c) { return thr::askParam (0x10C, 0x58, c); }));
    EXPECT_TRUE (host.nothingMoreComes());

    const auto fw = host.ask ([] (int c) { return thr::askFirmware (c); });
    ASSERT_TRUE (fw);
    EXPECT_EQ (thr::answerWord (*fw), amp.state().firmware);

    // A wrong code is answered with a refusal, not with silence, and does not stand in the way of
    // the right code sent next.
    EXPECT_EQ (host.write ([] (int c) { return thr::activate (thr::activationCode + 1, c); }), refused);
    host.activate();
    // The question that was ignored at the start now gets its value, which ties the earlier
    // silence to the missing activation and not to the address.
    EXPECT_TRUE (askValue (host, 0x10C, 0x58));
}

TEST (SimulatedAmp, AnswersDecodeWithTheProtocolDecoders)
{
    SimulatedThr30 amp;
    Host host (amp);
    host.activate();
    // A snapshot to compare the decoded answers with. Nothing is written until the names have been
    // read, so it stays valid that long.
    const auto st = amp.state();

    const auto type = host.ask ([] (int c) { return thr::askUnitType (0x10C, c); });
    ASSERT_TRUE (type && thr::typeAnswer (*type));
    EXPECT_EQ (thr::typeAnswer (*type)->type, *st.unitType (0x10C));

    const auto preset = host.ask ([] (int c) { return thr::askSystem (0, c); });
    ASSERT_TRUE (preset && thr::valueAnswer (*preset));
    // The selected preset is held and reported counting from 0, while the request builders and
    // askPresetName count from 1.
    EXPECT_EQ (thr::valueAnswer (*preset)->value, (uint32_t) st.selected);

    for (int p = 1; p <= 5; ++p)
    {
        const auto name = host.ask ([p] (int c) { return thr::askPresetName (p, c); });
        ASSERT_TRUE (name);
        EXPECT_EQ (thr::presetName (name->payload), std::optional<juce::String> (st.presets[(size_t) p - 1].name)) << p;
    }

    EXPECT_EQ (host.write ([] (int c) { return thr::selectPreset (2, c); }), 0u);
    // This unit has no type to report, and the question is answered with the refusal word instead
    // of a type.
    EXPECT_EQ (host.write ([] (int c) { return thr::askUnitType (0x13C, c); }), refused);
}

// Sends each write and then reads the setting back, so a refused write is also shown to have left
// the value alone. Numbers outside the range are pulled to the nearest limit, whereas a cabinet
// out of range, a wrong tag, NaN, an unknown address and a read-only setting are refused.
TEST (SimulatedAmp, WritesAreCheckedAndClamped)
{
    struct Case
    {
        const char* what;
        std::function<FrameList (int)> build;
        uint32_t ack;
        uint32_t unit, param;
        // The last field says what must be held after the write, not what was sent: for 1.5 it is
        // 1.0, and for a refused write it is the value from before.
        std::optional<double> stored;   // value read back afterwards (nothing: not checked)
    };

    // The order of the cases matters because they share one amplifier. The clamped 1.0 of the
    // first case is what the wrong tag and NaN cases expect to find untouched, and cabinet 16 must
    // be stored before 17 is refused.
    const Case cases[] {
        { "level above range", [] (int c) { return thr::setParam (0x10C, 0x58, 1.5f, c); }, 0, 0x10C, 0x58, 1.0 },
        { "threshold below range", [] (int c) { return thr::setParam (0x13C, 0x69, -120.0f, c); }, 0, 0x13C, 0x69, -96.0 },
        { "last cabinet", [] (int c) { return thr::setParamEnum (0x13C, 0x107, 16, c); }, 0, 0x13C, 0x107, 16.0 },
        { "cabinet out of range", [] (int c) { return thr::setParamEnum (0x13C, 0x107, 17, c); }, refused, 0x13C, 0x107, 16.0 },
        { "switch", [] (int c) { return thr::setParamBool (0x13C, 0x130, true, c); }, 0, 0x13C, 0x130, 1.0 },
        { "wrong tag", [] (int c) { return thr::setParamEnum (0x10C, 0x58, 1, c); }, refused, 0x10C, 0x58, 1.0 },
        { "NaN", [] (int c) { return thr::setParam (0x10C, 0x58, std::nanf (""), c); }, refused, 0x10C, 0x58, 1.0 },
        { "unknown setting", [] (int c) { return thr::setParam (0x10C, 0x999, 0.5f, c); }, refused, 0, 0, {} },
        { "setting of another type", [] (int c) { return thr::setParam (0x114, 0xED, 0.5f, c); }, refused, 0, 0, {} },
        { "guitar volume", [] (int c) { return thr::setParam (0xffffffff, 0x155, 0.25f, c); }, 0, 0xffffffff, 0x155, 0.25 },
        { "guitar input is read only", [] (int c) { return thr::setParamBool (0xffffffff, 0x147, false, c); }, refused, 0xffffffff, 0x147, 1.0 },
        { "unknown amp model", [] (int c) { return thr::setUnitType (0x10C, 0x01, c); }, refused, 0, 0, {} },
    };

    SimulatedThr30 amp;
    Host host (amp);
    host.activate();

    for (auto const& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_EQ (host.write (c.build), c.ack);
        // The cases without a stored value have 0 as unit and param, which are placeholders and
        // are not asked for.
        if (c.stored)
        {
            EXPECT_NEAR (*askValue (host, c.unit, c.param), *c.stored, 1e-6);
        }
    }
}

TEST (SimulatedAmp, TypeChangeResetsTheUnitToItsDefaults)
{
    SimulatedThr30 amp;
    Host host (amp);
    host.activate();
    ASSERT_EQ (amp.state().unitType (0x10E), 0xE6u);   // preset 1: chorus

    // Both values are written before the type changes so that the later reads can tell a kept
    // setting from a reset one. The first belongs to the effect unit itself, the second is the mix
    // level, which lives in unit 0x13C.
    ASSERT_EQ (host.write ([] (int c) { return thr::setParam (0x10E, 0xE0, 0.9f, c); }), 0u);
    ASSERT_EQ (host.write ([] (int c) { return thr::setParam (0x13C, 0x110, 0.8f, c); }), 0u);

    // The same type keeps the settings.
    ASSERT_EQ (host.write ([] (int c) { return thr::setUnitType (0x10E, 0xE6, c); }), 0u);
    // The value came over the wire as a float and was widened to double, so it is narrowed again
    // before comparing; 0.9f is not the same number as 0.9.
    EXPECT_FLOAT_EQ ((float) *askValue (host, 0x10E, 0xE0), 0.9f);

    // Another type brings its own settings with their defaults; the mix level stays.
    ASSERT_EQ (host.write ([] (int c) { return thr::setUnitType (0x10E, 0xD0, c); }), 0u);
    EXPECT_FALSE (askValue (host, 0x10E, 0xE0));               // a phaser has no depth
    EXPECT_FLOAT_EQ ((float) *askValue (host, 0x10E, 0xD4), 0.4f);
    EXPECT_FLOAT_EQ ((float) *askValue (host, 0x13C, 0x110), 0.8f);

    // A bass amp has no cabinet; the cabinet comes back with another model.
    ASSERT_EQ (host.write ([] (int c) { return thr::setUnitType (0x10C, 0xB7, c); }), 0u);
    // Changing the amp model in one unit decides whether a setting of another unit exists. The
    // cabinet question finds no value under the bass model and works again once 0x4A is set.
    EXPECT_FALSE (askValue (host, 0x13C, 0x107));
    ASSERT_EQ (host.write ([] (int c) { return thr::setUnitType (0x10C, 0x4A, c); }), 0u);
    EXPECT_TRUE (askValue (host, 0x13C, 0x107));
}

TEST (SimulatedAmp, SelectingAPresetLoadsItsStoredSound)
{
    SimulatedThr30 amp;
    Host host (amp);
    host.activate();
    // Taken before the edits, so it holds the stored presets and the sound as they were at the
    // start.
    const auto factory = amp.state();

    // One edit to the sound of preset 1 and one to a volume. The first must be lost when presets
    // are switched, the second must survive it.
    ASSERT_EQ (host.write ([] (int c) { return thr::setParam (0x10C, 0x58, 0.99f, c); }), 0u);
    ASSERT_EQ (host.write ([] (int c) { return thr::setParam (0xffffffff, 0x14B, 0.9f, c); }), 0u);

    ASSERT_EQ (host.write ([] (int c) { return thr::selectPreset (2, c); }), 0u);
    auto st = amp.state();
    EXPECT_EQ (st.selected, 1);
    // Types and values are compared whole, so a setting left over from the previous preset would
    // show up as well as a wrong number.
    EXPECT_EQ (st.current.types, factory.presets[1].sound.types);
    EXPECT_EQ (st.current.values, factory.presets[1].sound.values);
    EXPECT_FLOAT_EQ ((float) *st.value (0xffffffff, 0x14B), 0.9f);   // the volumes belong to no preset

    // Selecting the first one again drops the edit made before.
    ASSERT_EQ (host.write ([] (int c) { return thr::selectPreset (1, c); }), 0u);
    EXPECT_EQ (amp.state().current.values, factory.presets[0].sound.values);
}

TEST (SimulatedAmp, SystemSettings)
{
    SimulatedThr30 amp;
    Host host (amp);
    host.activate();

    // Ids 8 and 9 answer with the float tag, the others in this list with the enum tag. An id
    // outside the table, such as 99, gets the refusal word instead of a value.
    for (uint32_t id : { 2u, 3u, 4u, 7u, 8u, 9u, 11u, 12u, 13u, 14u, 15u, 17u })
    {
        const auto f = host.ask ([id] (int c) { return thr::askSystem (id, c); });
        const auto v = f ? thr::valueAnswer (*f) : std::nullopt;
        ASSERT_TRUE (v) << id;
        EXPECT_EQ (v->result, 0u);
        EXPECT_EQ (v->type, (id == 8 || id == 9) ? (uint32_t) thr::tagFloat : (uint32_t) thr::tagEnum) << id;
    }
    EXPECT_EQ (host.write ([] (int c) { return thr::askSystem (99, c); }), refused);

    struct Case
    {
        const char* what;
        std::function<FrameList (int)> build;
        uint32_t ack, id;
        // Kept as the raw word of the answer, so a float is given by its bits.
        uint32_t stored;
    };
    // These cases build on each other too: light 50 from the first has to survive the value out of
    // range and the wrong tag. The USB level of 20 is held as 12. Id 0 can be asked but not
    // written, so it still answers 0, the first preset.
    const Case cases[] {
        { "light", [] (int c) { return thr::setSystemEnum (2, 50, c); }, 0, 2, 50 },
        { "light out of range", [] (int c) { return thr::setSystemEnum (2, 200, c); }, refused, 2, 50 },
        { "battery is read only", [] (int c) { return thr::setSystemEnum (12, 1, c); }, refused, 12, 3 },
        { "wrong tag", [] (int c) { return thr::setSystemFloat (2, 3.0f, c); }, refused, 2, 50 },
        { "USB level clamped", [] (int c) { return thr::setSystemFloat (9, 20.0f, c); }, 0, 9, thr::floatBits (12.0f) },
        { "balance", [] (int c) { return thr::setSystemFloat (8, 0.25f, c); }, 0, 8, thr::floatBits (0.25f) },
        { "preset via system id 0", [] (int c) { return thr::setSystemEnum (0, 2, c); }, refused, 0, 0 },
    };
    for (auto const& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_EQ (host.write (c.build), c.ack);
        const auto f = host.ask ([&] (int n) { return thr::askSystem (c.id, n); });
        ASSERT_TRUE (f && thr::valueAnswer (*f));
        EXPECT_EQ (thr::valueAnswer (*f)->value, c.stored);
    }

    const auto guitar = askValue (host, 0xffffffff, 0x147);
    ASSERT_TRUE (guitar);
    EXPECT_GT (*guitar, 0.5);
}

TEST (SimulatedAmp, SettingsDumpAndPresetUpload)
{
    SimulatedThr30 amp;
    Host host (amp);
    host.activate();
    // An edit made before the dump, so that the dump can be told apart from the stored preset 1:
    // the value has to turn up in the dump and later in preset 3.
    ASSERT_EQ (host.write ([] (int c) { return thr::setParam (0x10C, 0x58, 0.123f, c); }), 0u);

    // The dump arrives as one answer over frames with parts 0, 1, 2, ...
    ASSERT_TRUE (host.send (askDump));
    Bytes dump;
    std::optional<int> counter;
    // The second word announces the bytes after the first two words, so the dump is complete at
    // that number plus 8: with 292 announced, the loop ends once 300 bytes are in. All parts must
    // carry the same counter, and their numbers must have no gap.
    for (int part = 0;; ++part)
    {
        const auto m = host.next();
        ASSERT_TRUE (m);
        const auto f = thr::parseSysex (*m);
        ASSERT_TRUE (f);
        EXPECT_EQ (f->part, part);
        if (counter)
        {
            EXPECT_EQ (f->counter, *counter);
        }
        counter = f->counter;
        dump.insert (dump.end(), f->payload.begin(), f->payload.end());
        if (dump.size() >= (size_t) thr::wordAt (dump, 1).value_or (0) + 8)
            break;
    }
    ASSERT_GE (dump.size(), 256u + 8u);
    // The header is six words, 24 bytes, and the records begin right after it, which is why
    // parsing starts at offset 24.
    EXPECT_EQ (thr::words ({ 1, (uint32_t) dump.size() - 8, 0, 0, 1, 0 }), Bytes (dump.begin(), dump.begin() + 24));

    auto records = Thr30State::parseRecords (dump, 24);
    ASSERT_TRUE (records);
    EXPECT_EQ (records->back().id, 0x80000002u);
    // The name is the text record with id 0 and type 4. The iterator is used below to rename the
    // preset twice, so the records must not be resized in between.
    auto name = std::find_if (records->begin(), records->end(), [] (auto const& r) { return r.id == 0 && r.type == 4; });
    ASSERT_NE (name, records->end());
    EXPECT_EQ (name->text, amp.state().presets[0].name);

    // Stored into preset 3 under a new name.
    name->text = "My Tone";
    const auto serialised = Thr30State::serialise (*records);
    // Makes sure the upload needs more than one data frame, so that joining the pieces is put to
    // the test. The whole upload gets a single acknowledgement.
    ASSERT_GT (serialised.size(), 210u);
    EXPECT_EQ (host.write ([&] (int c) { return uploadFrames (3, serialised, c); }), 0u);

    auto st = amp.state();
    EXPECT_EQ (st.presets[2].name, "My Tone");
    // The dump carried the edited sound, so preset 3 now equals the current one. Storing does not
    // switch to the preset: the first stays selected.
    EXPECT_EQ (st.presets[2].sound.types, st.current.types);
    EXPECT_EQ (st.presets[2].sound.values, st.current.values);
    EXPECT_EQ (st.selected, 0);

    const auto asked = host.ask ([] (int c) { return thr::askPresetName (3, c); });
    ASSERT_TRUE (asked);
    EXPECT_EQ (thr::presetName (asked->payload), std::optional<juce::String> ("My Tone"));

    // A name the amplifier cannot show, or a damaged header, is refused and changes nothing.
    name->text = juce::String::charToString (0xE9) + "te";
    EXPECT_EQ (host.write ([&] (int c) { return uploadFrames (3, Thr30State::serialise (*records), c); }), refused);
    // In a header from uploadFrames the second word is 8 more than the fourth; here they are 99
    // and 5. The refusal comes on the header alone, before any records are sent.
    EXPECT_EQ (host.write ([] (int c) { return FrameList { thr::sysex (1, c, thr::words ({ 13, 99, 2, 5, 0, 1, 0 }), 0) }; }), refused);
    EXPECT_EQ (amp.state().presets[2].name, "My Tone");

    // Selecting the stored preset plays the stored sound.
    ASSERT_EQ (host.write ([] (int c) { return thr::selectPreset (3, c); }), 0u);
    EXPECT_FLOAT_EQ ((float) *amp.state().value (0x10C, 0x58), 0.123f);
}

// This request goes directly to the amplifier, past the host's counter, and is answered without
// activation. The answer has its own decoder and is not passed through parseSysex.
TEST (SimulatedAmp, TransmitterReport)
{
    SimulatedThr30 amp;
    Host host (amp);

    auto ask = [&] {
        EXPECT_TRUE (amp.send (thr::transmitterRequest));
        const auto m = host.next();
        return m ? thr::transmitterInfo (m->data(), m->size()) : std::nullopt;
    };

    const auto docked = ask();
    ASSERT_TRUE (docked);
    EXPECT_TRUE (docked->connected);
    EXPECT_EQ (docked->firmware, "1.05");

    // Changes the state behind the amplifier's back, and the second question must see it: the
    // report is made from the state at the time of asking.
    amp.modify ([] (Thr30State& s) { s.transmitter.docked = false; });
    const auto away = ask();
    ASSERT_TRUE (away);
    EXPECT_FALSE (away->connected);
}

// Changes made on the amplifier are reported without a request and without activation. They are
// all made first and the reports are then read from the inbox, so their order is checked as well.
TEST (SimulatedAmp, ReportsChangesMadeOnTheAmp)
{
    SimulatedThr30 amp;
    Host host (amp);

    ASSERT_TRUE (amp.turnKnob (0x10C, 0x4C, 0.25f));
    ASSERT_TRUE (amp.turnKnob (0x13C, 0x107, 4.0f));
    ASSERT_TRUE (amp.changeType (0x114, 0xF3));
    ASSERT_TRUE (amp.recallPreset (4));
    // An unknown setting and a preset beyond the five return false. They stand before the reading
    // loop so that a report wrongly sent for them would be found at its end.
    EXPECT_FALSE (amp.turnKnob (0x10C, 0x999, 0.5f));
    EXPECT_FALSE (amp.recallPreset (6));

    // The second word counts the bytes after it: 16 for four words, 8 for two. A knob is reported
    // as a float, even for the cabinet, where 4 goes out as 4.0. Recalling preset 4 is reported as
    // index 3.
    const Bytes expected[] {
        thr::words ({ 4, 16, 0x10C, 0x4C, 4, thr::floatBits (0.25f) }),
        thr::words ({ 4, 16, 0x13C, 0x107, 4, thr::floatBits (4.0f) }),
        thr::words ({ 3, 8, 0x114, 0xF3 }),
        thr::words ({ 2, 8, 0, 3 }),
    };
    for (auto const& payload : expected)
    {
        const auto m = host.next();
        ASSERT_TRUE (m);
        const auto f = thr::parseSysex (*m);
        ASSERT_TRUE (f);
        EXPECT_EQ (f->part, 0);
        EXPECT_EQ (f->payload, payload);
    }
    EXPECT_TRUE (host.nothingMoreComes());   // no report for the changes that did not happen

    const auto st = amp.state();
    EXPECT_EQ (st.selected, 3);
    EXPECT_EQ (st.current.values, st.presets[3].sound.values);
}

// Each block has an amplifier and a host of its own, so a fault, its count of requests and the
// activation do not reach into the next block.
TEST (SimulatedAmp, Faults)
{
    auto gain = [] (int c) { return thr::askParam (0x10C, 0x58, c); };

    {
        SCOPED_TRACE ("silence for the second question only");
        SimulatedThr30 amp;
        Host host (amp);
        host.activate();
        // The third field picks which request of the given kind is hit, counting from 1, and 0
        // hits all of them. With 2, the first and third question are answered and the second is
        // not; the write at the end is of another kind and is not touched.
        amp.addFault ({ FaultAction::Silence, Req::AskParam, 2 });
        EXPECT_TRUE (host.ask (gain));
        ASSERT_TRUE (host.send (gain));
        EXPECT_TRUE (host.nothingMoreComes());
        EXPECT_TRUE (host.ask (gain));
        EXPECT_TRUE (host.write ([] (int c) { return thr::setParam (0x10C, 0x58, 0.5f, c); }));
    }
    {
        SCOPED_TRACE ("ready instead of every answer, refusal of every write");
        SimulatedThr30 amp;
        Host host (amp);
        host.activate();
        // Two faults can be active together, since each applies to its own kind of request.
        amp.addFault ({ FaultAction::Ready, Req::AskParam, 0 });
        amp.addFault ({ FaultAction::Refuse, Req::SetParam, 0 });
        for (int i = 0; i < 2; ++i)
        {
            const auto f = host.ask (gain);
            ASSERT_TRUE (f);
            EXPECT_TRUE (thr::isReadyReport (*f));
        }
        EXPECT_EQ (host.write ([] (int c) { return thr::setParam (0x10C, 0x58, 0.1f, c); }), refused);
        // A refusal by fault leaves the state alone, just as a regular one does; the value in the
        // amplifier must not be the one that was sent.
        EXPECT_NE (amp.state().value (0x10C, 0x58), std::optional<double> (0.1f));
    }
    {
        SCOPED_TRACE ("latency and a delayed answer");
        SimulatedThr30 amp;
        Host host (amp);
        host.activate();
        amp.setLatency (30);
        // The fourth field is a time in milliseconds that is added to the latency: 30 + 60 gives
        // 90 for the first answer, while the second takes just the 30. The limits of 89 and 29
        // leave one millisecond for rounding of the clock.
        amp.addFault ({ FaultAction::Delay, Req::AskParam, 1, 60 });
        auto t0 = nowMs();
        EXPECT_TRUE (host.ask (gain));
        EXPECT_GE (nowMs() - t0, 89.0);
        t0 = nowMs();
        EXPECT_TRUE (host.ask (gain));
        EXPECT_GE (nowMs() - t0, 29.0);
    }
    {
        SCOPED_TRACE ("an answer twice, the copy held back");
        SimulatedThr30 amp;
        Host host (amp);
        host.activate();
        // Without a time the copy is held until releaseHeld(), which returns how many messages it
        // let go. The original answer is not held up.
        amp.addFault ({ FaultAction::Duplicate, Req::SetParam, 1 });
        EXPECT_EQ (host.write ([] (int c) { return thr::setParam (0x10C, 0x58, 0.2f, c); }), 0u);
        EXPECT_TRUE (host.nothingMoreComes());
        EXPECT_EQ (amp.releaseHeld(), 1);
        const auto copy = host.next();
        ASSERT_TRUE (copy);
        EXPECT_EQ (thr::parseSysex (*copy)->payload, Thr30State::ack());
    }
    {
        SCOPED_TRACE ("an answer twice, the copy coming by itself");
        SimulatedThr30 amp;
        Host host (amp);
        host.activate();
        // With a time given, the copy follows by itself after 50 ms and does not count as held.
        // Time is taken from before the send, so the limit of 49 applies to the second message.
        amp.addFault ({ FaultAction::Duplicate, Req::AskParam, 1, 50 });
        const auto t0 = nowMs();
        ASSERT_TRUE (host.send (gain));
        for (int copy = 0; copy < 2; ++copy)
        {
            const auto m = host.next();
            ASSERT_TRUE (m);
            const auto v = thr::valueAnswer (*thr::parseSysex (*m));
            ASSERT_TRUE (v);
            EXPECT_EQ (v->value, *amp.state().rawValue (0x10C, 0x58));
        }
        EXPECT_GE (nowMs() - t0, 49.0);
        EXPECT_EQ (amp.held(), 0);
    }
    {
        SCOPED_TRACE ("ready in place of the answer, the answer late");
        SimulatedThr30 amp;
        Host host (amp);
        host.activate();
        amp.setLatency (5);
        amp.addFault ({ FaultAction::ReadyThenLate, Req::AskParam, 1, 150 });
        const auto t0 = nowMs();
        const auto first = host.ask (gain);
        ASSERT_TRUE (first);
        EXPECT_TRUE (thr::isReadyReport (*first));

        // Sent again after the grace: the copy and the first request are both answered.
        ASSERT_TRUE (host.send (gain));
        // One answer belongs to the repeated question and comes after about 5 ms, the other to the
        // first question and comes after about 150. Both carry the same value, so the loop does
        // not care which is which; the time check below needs the late one to have arrived.
        for (int answer = 0; answer < 2; ++answer)
        {
            const auto m = host.next();
            ASSERT_TRUE (m);
            const auto v = thr::valueAnswer (*thr::parseSysex (*m));
            ASSERT_TRUE (v);
            EXPECT_EQ (v->value, *amp.state().rawValue (0x10C, 0x58));
        }
        EXPECT_GE (nowMs() - t0, 149.0);
        EXPECT_EQ (amp.received().size(), 3u);   // the activation and both questions
    }
    {
        SCOPED_TRACE ("ready reports around a split answer, its parts spaced out");
        SimulatedThr30 amp;
        Host host (amp);
        host.activate();
        amp.addFault ({ FaultAction::ReadyAround, Req::Dump, 1, 40 });
        const auto t0 = nowMs();
        ASSERT_TRUE (host.send (askDump));
        std::vector<int> seen;   // -1 for a ready report, else the part
        std::vector<double> times;
        for (int i = 0; i < 4; ++i)
        {
            const auto m = host.next();
            ASSERT_TRUE (m);
            const auto f = thr::parseSysex (*m);
            ASSERT_TRUE (f);
            seen.push_back (thr::isReadyReport (*f) ? -1 : f->part);
            times.push_back (nowMs() - t0);
        }
        // The unmodified dump has two parts here, with a ready report before each.
        EXPECT_EQ (seen, (std::vector<int> { -1, 0, -1, 1 }));
        EXPECT_TRUE (host.nothingMoreComes());
        // Spaced out: measured where the host reads them, so a late first part shortens the gap.
        EXPECT_GE (times[3] - times[1], 20.0);
    }
    {
        SCOPED_TRACE ("0.5 stored as 0.49999997");
        SimulatedThr30 amp;
        Host host (amp);
        host.activate();
        amp.modify ([] (Thr30State& s) { s.storesHalfBelow = true; });
        ASSERT_EQ (host.write ([] (int c) { return thr::setParam (0x10C, 0x58, 0.5f, c); }), 0u);
        const auto f = host.ask (gain);
        ASSERT_TRUE (f && thr::valueAnswer (*f));
        // Compared by bits, since the stored value is just one float step below 0.5 and a
        // comparison with a tolerance would not see the difference.
        EXPECT_EQ (thr::valueAnswer (*f)->value, thr::floatBits (std::nextafter (0.5f, 0.0f)));
        EXPECT_EQ (thr::bitsToFloat (thr::valueAnswer (*f)->value), 0.49999997f);
    }
    {
        SCOPED_TRACE ("failing sends");
        SimulatedThr30 amp;
        Host host (amp);
        amp.setSendsFail (true);
        // Only the first frame of the query is sent, straight to the amplifier. The return value
        // is all that counts here, and no answer is read.
        EXPECT_FALSE (amp.send (thr::askFirmware (0)[0]));
        amp.setSendsFail (false);
        EXPECT_TRUE (amp.send (thr::askFirmware (0)[0]));
    }
    {
        SCOPED_TRACE ("unplug and replug");
        SimulatedThr30 amp;
        Host host (amp);
        host.activate();
        // The latency keeps the answer on its way long enough for the cable to be pulled before it
        // is delivered.
        amp.setLatency (50);
        ASSERT_TRUE (host.send (gain));
        amp.unplug();                                   // the answer on its way is lost
        EXPECT_FALSE (amp.isPresent());
        EXPECT_FALSE (host.send (gain));
        EXPECT_FALSE (host.open());

        amp.replug();
        EXPECT_TRUE (amp.isPresent());
        // Plugging in again does not restore the connection: open() has to be called first, and
        // the new session then starts without activation.
        EXPECT_FALSE (host.send (gain));                // the old session is gone
        ASSERT_TRUE (host.open());
        EXPECT_TRUE (host.nothingMoreComes());          // the lost answer does not come after all
        ASSERT_TRUE (host.send (gain));
        EXPECT_TRUE (host.nothingMoreComes());          // activation is needed again
        host.activate();
        EXPECT_TRUE (host.ask (gain));
    }
}

TEST (SimulatedAmp, DamagedSplitAnswers)
{
    struct Case
    {
        const char* what;
        FaultAction action;
        int part;
        std::vector<int> parts;   // the parts of the dump as they arrive
    };
    // The last number is a part index for the first four cases, but for ExtraParts it is how many
    // parts are added: three regular ones plus 2 give parts 0 to 4. Swapping part 2, the last one,
    // leaves the order as it was.
    const Case cases[] {
        { "middle part lost", FaultAction::DropPart, 1, { 0, 2 } },
        { "middle part twice", FaultAction::RepeatPart, 1, { 0, 1, 1, 2 } },
        { "last two parts swapped", FaultAction::SwapParts, 1, { 0, 2, 1 } },
        { "no part after the last to swap with", FaultAction::SwapParts, 2, { 0, 1, 2 } },
        { "an acknowledgement instead", FaultAction::Short, 0, { 0 } },
        { "two parts more than announced", FaultAction::ExtraParts, 2, { 0, 1, 2, 3, 4 } },
    };

    for (auto const& c : cases)
    {
        SCOPED_TRACE (c.what);
        SimulatedThr30 amp;
        // The long name belongs to the selected preset and so travels in the dump, stretching it
        // from two parts to three. A middle part is needed for the cases that lose, repeat or swap
        // one.
        amp.modify ([] (Thr30State& st) { st.presets[0].name = juce::String::repeatedString ("n", 63); });   // three parts
        Host host (amp);
        host.activate();
        amp.addFault ({ c.action, Req::Dump, 1, 0, 0, c.part });
        ASSERT_TRUE (host.send (askDump));

        std::vector<int> parts;
        std::vector<thr::Frame> frames;
        // Reads exactly as many messages as expected; the firmware query after the loop then shows
        // that no further part follows.
        for (size_t i = 0; i < c.parts.size(); ++i)
        {
            const auto m = host.next (patienceMs);
            ASSERT_TRUE (m);
            frames.push_back (*thr::parseSysex (*m));
            parts.push_back (frames.back().part);
        }
        EXPECT_TRUE (host.nothingMoreComes());
        EXPECT_EQ (parts, c.parts);
        if (c.action == FaultAction::Short)
        {
            EXPECT_EQ (frames[0].payload, Thr30State::ack());
        }
    }
}

TEST (SimulatedAmp, EndlessDumpRunsUntilStopped)
{
    struct Case
    {
        const char* what;
        uint32_t announced;   // 0: the dump's own length
        bool unplug;          // else the fault is cleared
    };
    const Case cases[] {
        { "its own length announced, stopped by clearing the fault", 0, false },
        { "a huge length announced, stopped by pulling the cable", 0x7ffffff0u, true },
    };

    auto gain = [] (int c) { return thr::askParam (0x10C, 0x58, c); };
    for (auto const& c : cases)
    {
        SCOPED_TRACE (c.what);
        SimulatedThr30 amp;
        Host host (amp);
        host.activate();
        // The fourth field is the spacing of the parts, 1 ms, and the fifth the length to announce
        // in the header.
        amp.addFault ({ FaultAction::EndlessDump, Req::Dump, 1, 1, c.announced });
        ASSERT_TRUE (host.send (askDump));

        // Well past the dump's own parts and past part 127, all under the dump's counter.
        std::optional<int> counter;
        // Part numbers wrap at 128, so message 130 is part 2 again. Running to 200 shows that the
        // stream continues past the wrap.
        for (int i = 0; i < 200; ++i)
        {
            const auto m = host.next();
            ASSERT_TRUE (m);
            const auto f = thr::parseSysex (*m);
            ASSERT_TRUE (f);
            ASSERT_EQ (f->part, i % 128);
            if (i == 0)
            {
                counter = f->counter;
                EXPECT_GE (thr::wordAt (f->payload, 1).value_or (0), c.announced);
                if (c.announced != 0)
                {
                    EXPECT_EQ (thr::wordAt (f->payload, 1), c.announced);
                }
            }
            ASSERT_EQ (f->counter, *counter);
        }

        if (c.unplug)
        {
            amp.unplug();
            amp.replug();
            // The pulled cable ended the session, so the host has to open a new one and, further
            // down, activate again.
            ASSERT_TRUE (host.open());
        }
        else
        {
            amp.clearFaults();
        }

        // Parts already delivered may still be waiting; after the first answer to a later
        // question, only the answer to the next one comes.
        auto skipParts = [&] {
            for (;;)
            {
                const auto m = host.next();
                if (! m)
                    return std::optional<thr::Frame>();
                auto f = thr::parseSysex (*m);
                if (f && f->counter != *counter)
                    return f;
            }
        };
        if (c.unplug)
        {
            // The activation is sent by hand here, because Host::activate() would take a dump part
            // still waiting in the inbox for its answer.
            ASSERT_TRUE (host.send ([] (int n) { return thr::activate (thr::activationCode, n); }));
            const auto f = skipParts();
            ASSERT_TRUE (f);
            EXPECT_EQ (thr::answerWord (*f), 0u);
        }
        else
        {
            ASSERT_TRUE (host.send (gain));
            const auto f = skipParts();
            ASSERT_TRUE (f && thr::valueAnswer (*f));
        }
        // The inbox has been emptied up to the answer of the previous question, so the plain ask()
        // can be used again.
        const auto next = host.ask (gain);
        ASSERT_TRUE (next);
        EXPECT_TRUE (thr::valueAnswer (*next));
    }
}

TEST (SimulatedAmp, StaleSendsSucceedAndGoNowhere)
{
    SimulatedThr30 amp;
    Host host (amp);
    host.activate();
    // With this set, sends report success although there is no cable or no open session. That
    // makes received() the only way to see that nothing arrived.
    amp.setStaleSendsSucceed (true);

    amp.unplug();
    EXPECT_TRUE (host.send ([] (int c) { return thr::askParam (0x10C, 0x58, c); }));
    amp.replug();
    EXPECT_TRUE (host.send ([] (int c) { return thr::askParam (0x10C, 0x58, c); }));   // the old session
    EXPECT_TRUE (amp.received().size() == 1);   // only the activation reached the amplifier

    // A failing cable still fails.
    amp.setSendsFail (true);
    EXPECT_FALSE (host.send ([] (int c) { return thr::askParam (0x10C, 0x58, c); }));
    amp.setSendsFail (false);

    ASSERT_TRUE (host.open());
    EXPECT_TRUE (host.nothingMoreComes());   // no answer to what went nowhere
    host.activate();
    EXPECT_TRUE (host.ask ([] (int c) { return thr::askParam (0x10C, 0x58, c); }));
}

TEST (SimulatedAmp, HeldAnswersComeWhenReleased)
{
    SimulatedThr30 amp;
    Host host (amp);
    host.activate();
    amp.addFault ({ FaultAction::Hold, Req::AskParam, 0, 0 });

    ASSERT_TRUE (host.send ([] (int c) { return thr::askParam (0x10C, 0x58, c); }));
    ASSERT_TRUE (host.send ([] (int c) { return thr::askParam (0x10C, 0x4C, c); }));
    // Waiting is needed because an answer is put on hold some time after send() returns. Releasing
    // too early would let go of fewer than two.
    ASSERT_TRUE (waitFor ([&] { return amp.held() == 2; }));
    EXPECT_TRUE (waitFor ([&] { return ! amp.sending(); }));   // held answers are not on their way
    EXPECT_TRUE (host.nothingMoreComes());   // nothing while held

    EXPECT_EQ (amp.releaseHeld(), 2);
    // Released answers come in the order of the questions, so the first must match setting 0x58
    // and the second 0x4C.
    for (uint32_t param : { 0x58u, 0x4Cu })
    {
        const auto m = host.next (patienceMs);
        ASSERT_TRUE (m);
        const auto v = thr::valueAnswer (*thr::parseSysex (*m));
        ASSERT_TRUE (v);
        EXPECT_EQ (v->value, *amp.state().rawValue (0x10C, param));
    }
    EXPECT_EQ (amp.held(), 0);
}

TEST (SimulatedAmp, DataFrameWithTheWrongCounterIsIgnored)
{
    SimulatedThr30 amp;
    Host host (amp);
    host.activate();

    // The counter is fixed by hand, so the frames go to the amplifier directly and the host's own
    // counter is left as it was. The second frame is taken from a question started at 45, so its
    // content fits and just its counter is wrong.
    auto frames = thr::askParam (0x10C, 0x58, 40);
    frames[1] = thr::askParam (0x10C, 0x58, 45)[1];   // counter 46 instead of 41
    for (auto const& f : frames)
        ASSERT_TRUE (amp.send (f));
    // The half-finished question gets no answer and does not keep the amplifier from taking the
    // firmware query after it.
    EXPECT_TRUE (host.nothingMoreComes());

    // A two-frame question started at 127 goes on with 0.
    for (auto const& f : thr::askParam (0x10C, 0x58, 127))
        ASSERT_TRUE (amp.send (f));
    EXPECT_TRUE (host.next());
}

TEST (SimulatedAmp, WireLogKeepsBothDirectionsInOrder)
{
    SimulatedThr30 amp;
    Host host (amp);
    host.activate();
    EXPECT_TRUE (host.ask ([] (int c) { return thr::askParam (0x10C, 0x58, c); }));

    const auto log = amp.wireLog();
    ASSERT_EQ (log.size(), 6u);   // two frames and an answer, twice
    // Activation and question each appear as two frames from the host followed by one from the
    // amplifier. Times may be equal but must not run backwards.
    const bool fromAmp[] { false, false, true, false, false, true };
    for (size_t i = 0; i < log.size(); ++i)
    {
        EXPECT_EQ (log[i].fromAmp, fromAmp[i]) << i;
        if (i > 0)
        {
            EXPECT_GE (log[i].timeMs, log[i - 1].timeMs);
        }
    }
    EXPECT_EQ (log[0].bytes, thr::activate (thr::activationCode, 0)[0]);

    // received() counts whole requests, so the four frames sent show up as two entries. Activation
    // used counters 0 and 1, which is why the question starts at 2.
    const auto requests = amp.received();
    ASSERT_EQ (requests.size(), 2u);
    EXPECT_EQ (requests[0].request, Req::Activate);
    EXPECT_EQ (requests[1].request, Req::AskParam);
    EXPECT_EQ (requests[1].counter, 2);
}

// The amplifier's own table of settings and the plug-in's slot table name the same addresses
// under every combination of types.
TEST (SimulatedAmp, SettingsAgreeWithTheSlotTable)
{
    // Works on a bare state, with no amplifier running. The types are set directly, so this covers
    // which settings exist and their tags under a combination, not the values they hold.
    Thr30State st;
    for (auto amp : Thr30State::typesOf (0x10C))
        for (auto effect : Thr30State::typesOf (0x10E))
            for (auto reverb : Thr30State::typesOf (0x114))
            {
                st.current.types[0x10C] = amp;
                st.current.types[0x10E] = effect;
                st.current.types[0x114] = reverb;

                std::set<std::pair<uint32_t, uint32_t>> fromSlots;
                for (int slot = 0; slot < ambyc::numSlots; ++slot)
                    if (auto s = ambyc::settingOf (slot, amp, effect, reverb); s && s->unit != 0xffffffff)
                    {
                        // Collected in a set, so neither the order of the slots nor two slots with
                        // the same address matter. Slots without a setting under this combination
                        // are skipped, as are those of unit 0xffffffff, so the amplifier's list
                        // must not contain that unit either.
                        fromSlots.insert ({ s->unit, s->param });
                        const uint32_t tag = s->kind == AmpSetting::Float ? thr::tagFloat
                                           : s->kind == AmpSetting::Bool  ? thr::tagBool : thr::tagEnum;
                        EXPECT_EQ (st.tagOf (s->unit, s->param), tag) << slot;
                    }

                const auto fromAmp = st.settings();
                const std::set<std::pair<uint32_t, uint32_t>> ampSet (fromAmp.begin(), fromAmp.end());
                // Stops at the first combination that differs and prints its three types in hex,
                // the form used for them throughout these tests.
                ASSERT_EQ (fromSlots, ampSet)
                    << std::hex << amp << " " << effect << " " << reverb;
            }
}
