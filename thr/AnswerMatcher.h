#pragma once
// The link's matching of incoming messages against the one answer it waits for, and the
// reassembly of an answer split over frames (the settings dump). Pure bookkeeping without threads
// or time: the link feeds it every message under its queue lock and decides about waiting,
// resending and time-outs itself.
//
// A split answer must arrive as parts 0, 1, 2, ... in order. A part that is missing, repeated or
// out of order, a later part before the first, a first part that announces more than any answer
// holds, or a short answer after the first part, ends the answer at once as damaged (and one that
// stops coming, when the link gives up waiting): the reply says Ok (the amplifier did answer)
// with the offending frame and no bytes, so the request fails as an unexpected answer while the
// connection stays. A short answer before the first part may be the late answer to an earlier
// request that was sent twice: it ends nothing, and only if no part follows in time does the
// answer end as damaged.
//
// A one-frame answer is taken only in the shape the question is answered in (its announced
// length), when that is known, or as a refusal. One of another shape is passed on: it may be the
// second answer to an earlier request. Only if nothing else comes in time is it the reply.

#include "thr/ThrLink.h"

#include <cstddef>
#include <cstdint>
#include <optional>

namespace thr
{
class AnswerMatcher
{
public:
    using Expect = ThrLink::Expect;
    using Reply = ThrLink::Reply;
    using Status = ThrLink::Status;

    /** What one incoming message meant for the awaited answer. */
    enum class Taken
    {
        Answer,     // it completed (or ended) the awaited answer: reply() holds the outcome
        Progress,   // a further part of a split answer
        Ready,      // the amplifier's "ready" report while an answer is awaited
        Other,      // nothing to do with the awaited answer
    };

    struct Outcome
    {
        Taken taken = Taken::Other;
        std::optional<Frame> passOn;   // a frame that is no part of the answer: for the listener
    };

    /** Starts waiting for an answer of this kind, forgetting anything earlier; for Word, with
        the length its answer announces when that is known. */
    void await (Expect kind, std::optional<uint32_t> answerLength = std::nullopt);

    /** The length the answer to these frames announces, where the question fixes it: 12 for a
        value, 8 for a unit's type, 4 for an acknowledgement and the firmware version. */
    static std::optional<uint32_t> answerLengthFor (FrameList const& frames);

    /** Waits for nothing any more. */
    void stop();

    bool isWaiting() const noexcept { return waiting; }
    bool isAnswered() const noexcept { return answered; }

    /** Bytes of a split answer collected so far. */
    size_t collectedBytes() const noexcept { return collected.size(); }

    /** One complete incoming message. */
    Outcome take (const uint8_t* data, size_t size);

    /** The outcome once isAnswered(); waits for nothing afterwards. */
    Reply takeReply();

    /** A split answer that began and then stopped coming, or that never began while a short
        answer came, is damaged, not missing: its reply (Ok, the last frame taken or the short
        answer, no bytes), after which nothing is awaited. So is a one-frame answer of another
        shape when nothing else came (Ok, that frame, its payload). Nothing when nothing came. */
    std::optional<Reply> cutShort();

    /** Whether a part of a split answer has come. */
    bool hasBegun() const noexcept { return total != 0; }

    /** The smallest announced length that starts a split answer. */
    size_t minDataBytes = 256;
    /** The largest announced length a split answer may have; a longer one is damaged at once. */
    size_t maxDataBytes = 32768;

private:
    void finish (Status status, Frame const& frame, Bytes bytes);

    bool waiting = false, answered = false;
    Expect expect = Expect::Word;
    Bytes collected;
    size_t total = 0;      // 0 = no split answer begun
    int nextPart = 0;
    Frame lastFrame;
    std::optional<uint32_t> wantLength;  // Word: the length the awaited answer announces
    std::optional<Frame> shortAnswer;   // a short answer that came before the first part; for
                                        // Word, the first answer of another shape
    Reply reply;
};

} // namespace thr
