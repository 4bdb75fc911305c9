// Random sequences of incoming messages against the link's answer matching and the reassembly of
// split answers: raw bytes, parts of split answers in any order, short answers, refusals, reports.
// Whatever arrives, an answer is complete only from its parts 0, 1, 2, ... in order and never
// longer than the longest an answer may announce, nothing answers twice, and nothing that was
// taken as part of an answer is also passed on.
//
// A one-frame answer awaited in a known shape is taken only in that shape or as a refusal, and one
// of another shape is the reply only when the wait is cut short.
//
// Input: byte 0 sets the smallest length that starts a split answer; then one step after another,
// each a command byte and its arguments (missing bytes read as 0).
#include "FuzzSupport.h"
#include "thr/AnswerMatcher.h"
#include "thr/Answers.h"
#include "thr/Requests.h"

#include <optional>


namespace
{
struct Input
{
    const uint8_t* data;
    size_t size, at = 0;

    bool more() const { return at < size; }
    uint8_t byte() { return at < size ? data[at++] : 0; }
    uint32_t u16() { const uint32_t lo = byte(); return lo | ((uint32_t) byte() << 8); }
};

void check (bool condition)
{
    if (! condition)
        __builtin_trap();
}

using Matcher = thr::AnswerMatcher;
using Expect = thr::ThrLink::Expect;
using Status = thr::ThrLink::Status;
} // namespace

int fuzzOne (const uint8_t* data, size_t size)
{
    Input in { data, size };
    Matcher matcher;
    matcher.minDataBytes = in.byte();

    Expect expect = Expect::Word;
    std::optional<uint32_t> wantLength;   // Word: the shape awaited, when known
    thr::Bytes taken;          // the payloads of the parts taken into the awaited answer, in order
    int nextPart = 0;

    auto restart = [&] (Expect kind, std::optional<uint32_t> length)
    {
        expect = kind;
        wantLength = kind == Expect::Word ? length : std::nullopt;
        matcher.await (kind, length);
        taken.clear();
        nextPart = 0;
    };

    while (in.more())
    {
        thr::Bytes message;
        const auto command = in.byte() % 8;
        switch (command)
        {
            case 0:
            {
                const auto b = in.byte();   // the kind; with the high bit, a shape: 4, 8, 12 or 16
                restart ((Expect) ((b & 0x7f) % 3), (b & 0x80) != 0 ? std::optional<uint32_t> (4u * (1u + ((b >> 4) & 3u))) : std::nullopt);
                continue;
            }
            case 1: matcher.stop(); taken.clear(); nextPart = 0; continue;
            case 2:
            {
                if (const auto cut = matcher.cutShort())
                {
                    if (expect == Expect::Word)
                        check (wantLength && cut->status == Status::Ok && thr::looksLikeAnswer (cut->frame)
                               && thr::wordAt (cut->frame.payload, 1) != wantLength && cut->bytes == cut->frame.payload);
                    else
                        check (expect == Expect::Data && cut->status == Status::Ok && cut->bytes.empty());
                    check (! matcher.isWaiting());
                    taken.clear();
                    nextPart = 0;
                }
                continue;
            }
            case 3:   // a raw message
            {
                const auto n = in.byte();
                for (int i = 0; i < n; ++i)
                    message.push_back (in.byte());
                break;
            }
            case 4:   // the head of a split answer: [1, announced] and filler
            {
                const auto announced = in.u16();
                thr::Bytes payload = thr::words ({ 1, announced });
                payload.resize (payload.size() + in.byte(), 0x5a);
                message = thr::sysex (1, in.byte(), payload, in.byte() % 4);
                break;
            }
            case 5:   // a further part: filler only
            {
                const auto part = in.byte();
                message = thr::sysex (1, in.byte(), thr::Bytes (in.byte(), (uint8_t) part), part % 8);
                break;
            }
            case 6:   // a three-word answer: acknowledgement, refusal or any word
            {
                const auto which = in.byte();
                const uint32_t word = which % 3 == 0 ? 0u : which % 3 == 1 ? thr::refusalWord : (uint32_t) which;
                message = thr::sysex (1, in.byte(), thr::words ({ 1, 4, word }), in.byte() % 3);
                break;
            }
            case 7:   // a report of the amplifier's own: ready, a knob, a preset
            {
                const uint32_t first[] { 6, 4, 2 };
                message = thr::sysex (1, in.byte(), thr::words ({ first[in.byte() % 3], 8, 0, 1 }), 0);
                break;
            }
        }

        const bool wasOpen = matcher.isWaiting() && ! matcher.isAnswered();
        const auto frame = thr::parseSysex (message);
        const auto outcome = matcher.take (message.data(), message.size());
        using Taken = Matcher::Taken;

        // Nothing is both taken into the answer and passed on; every other frame is passed on.
        const bool intoAnswer = outcome.taken == Taken::Answer || outcome.taken == Taken::Progress;
        check (! (intoAnswer && outcome.passOn));
        check (intoAnswer || outcome.passOn.has_value() == frame.has_value());

        // Once answered, or when nothing is awaited, nothing is taken.
        if (! wasOpen)
            check (outcome.taken == Taken::Other);

        if (outcome.taken == Taken::Progress)
        {
            check (expect == Expect::Data && frame && frame->part == nextPart);
            taken.insert (taken.end(), frame->payload.begin(), frame->payload.end());
            ++nextPart;
            check (matcher.collectedBytes() == taken.size());
        }

        if (outcome.taken != Taken::Answer)
            continue;

        check (matcher.isAnswered());
        const auto reply = matcher.takeReply();
        check (! matcher.isWaiting() && ! matcher.isAnswered());

        if (reply.status == Status::Refused)
            check (frame && thr::answerWord (*frame) == thr::refusalWord && reply.bytes.empty() == (expect == Expect::Data));

        if (expect == Expect::Transmitter)
            check (reply.status == Status::Ok && reply.bytes == message);
        else if (expect == Expect::Word)
            check (frame && thr::looksLikeAnswer (*frame) && reply.bytes == frame->payload
                   && (! wantLength || thr::wordAt (frame->payload, 1) == wantLength || reply.status == Status::Refused));
        else if (reply.status == Status::Ok && ! reply.bytes.empty())
        {
            // A whole split answer: its parts in order, reaching the announced length.
            check (frame && frame->part == nextPart);
            taken.insert (taken.end(), frame->payload.begin(), frame->payload.end());
            check (reply.bytes == taken);
            const auto announced = thr::wordAt (reply.bytes, 1);
            check (announced && *announced >= matcher.minDataBytes && *announced <= matcher.maxDataBytes
                   && reply.bytes.size() >= (size_t) *announced + 8);
        }
        else if (reply.status == Status::Ok)
        {
            // Damaged or short: the frame that broke it is named.
            check (frame && reply.frame.part == frame->part && reply.frame.payload == frame->payload);
        }

        taken.clear();
        nextPart = 0;
    }
    return 0;
}
