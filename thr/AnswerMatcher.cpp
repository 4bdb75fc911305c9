/*
 * Sorts each incoming message by what it means for the one awaited answer. await() clears old
 * state and opens the wait, then take() is fed message by message: it accepts a one-frame answer,
 * gathers the parts of a split one, or hands the frame back for the listener. finish() stores the
 * outcome, which stays until takeReply() moves it out and resets the state. When the caller gives
 * up waiting first, cutShort() builds a reply from whatever was put aside.
 */
#include "thr/AnswerMatcher.h"

#include "thr/Answers.h"
#include "thr/Requests.h"

namespace thr
{
void AnswerMatcher::await (Expect kind, std::optional<uint32_t> answerLength)
{
    stop();
    waiting = true;
    expect = kind;
    wantLength = kind == Expect::Word ? answerLength : std::nullopt;
}

std::optional<uint32_t> AnswerMatcher::answerLengthFor (FrameList const& frames)
{
    const auto first = frames.empty() ? std::nullopt : parseSysex (frames.front());
    // Frames that are empty, start with a later part or hold fewer than two words have no known
    // answer length; this check also makes the dereference below valid.
    if (! first || first->part != 0 || first->payload.size() < 8)
        return std::nullopt;

    const auto opcode = *wordAt (first->payload, 0);
    if (first->kind == 0)
    {
        switch (opcode)
        {
            case 1:             return 4u;    // the firmware query
            case opAskParam:
            case opAskSystem:   return 12u;
            case opAskUnitType: return 8u;
            case opSetUnitType:
            case opSetParam:
            case opSetSystem:   return 4u;
            default:            return std::nullopt;
        }
    }
    if (first->kind == 1 && opcode == 0x0E)   // a preset chosen
        return 4u;
    return std::nullopt;
}

void AnswerMatcher::stop()
{
    waiting = answered = false;
    collected.clear();
    total = 0;
    nextPart = 0;
    lastFrame = {};
    wantLength.reset();
    shortAnswer.reset();
    reply = Reply {};
}

ThrLink::Reply AnswerMatcher::takeReply()
{
    auto result = std::move (reply);
    stop();
    return result;
}

std::optional<ThrLink::Reply> AnswerMatcher::cutShort()
{
    if (waiting && ! answered && expect == Expect::Word && shortAnswer)
    {
        auto frame = std::move (*shortAnswer);
        auto bytes = frame.payload;
        stop();
        return Reply { Status::Ok, std::move (frame), std::move (bytes) };
    }

    if (! waiting || answered || expect != Expect::Data || (total == 0 && ! shortAnswer))
        return std::nullopt;

    // Once a first part has come, the last frame taken wins over a short answer kept from before.
    // The bytes stay empty, which marks the answer as damaged.
    auto result = Reply { Status::Ok, total != 0 ? std::move (lastFrame) : std::move (*shortAnswer), {} };
    stop();
    return result;
}

void AnswerMatcher::finish (Status status, Frame const& frame, Bytes bytes)
{
    // waiting stays true until takeReply(), but answered closes the wait, so take() hands later
    // frames on as Other instead of overwriting the reply.
    reply = Reply { status, frame, std::move (bytes) };
    answered = true;
}

AnswerMatcher::Outcome AnswerMatcher::take (const uint8_t* data, size_t size)
{
    const bool open = waiting && ! answered;

    if (open && expect == Expect::Transmitter && transmitterInfo (data, size))
    {
        reply = Reply { Status::Ok, {}, Bytes (data, data + size) };
        answered = true;
        return { Taken::Answer, std::nullopt };
    }

    auto frame = parseSysex (data, size);
    if (! frame)
        return {};

    if (open && expect == Expect::Word && looksLikeAnswer (*frame))
    {
        // A value query wants 12, so a late acknowledgement announcing 4 is put aside instead of
        // ending the wait. A refusal also announces 4, whatever was asked, and so has to be let
        // through by its word.
        if (wantLength && wordAt (frame->payload, 1) != wantLength && answerWord (*frame) != refusalWord)
        {
            if (! shortAnswer)
                shortAnswer = *frame;
            return { Taken::Other, std::move (frame) };
        }
        finish (answerWord (*frame) == refusalWord ? Status::Refused : Status::Ok, *frame, frame->payload);
        return { Taken::Answer, std::nullopt };
    }

    if (open && expect == Expect::Data)
    {
        bool fits = false;
        if (total == 0)
        {
            // Split answers start with the word 1 just like short ones, so the announced length
            // tells them apart: at least minDataBytes, where the known one-frame answers announce
            // 4, 8 or 12.
            const auto announced = wordAt (frame->payload, 1);
            fits = frame->part == 0 && frame->payload.size() > 4 && wordAt (frame->payload, 0) == 1u
                && announced && *announced >= minDataBytes;

            // More than any answer holds: damaged at once, not collected for as long as it lasts.
            if (fits && *announced > maxDataBytes)
            {
                finish (Status::Ok, *frame, {});
                return { Taken::Answer, std::nullopt };
            }
            if (fits)
            {
                // The announced length leaves out the two leading words, which are collected too:
                // 300 announced means 308 bytes to gather. A non-zero total also marks the answer
                // as begun.
                total = (size_t) *announced + 8;
                nextPart = 0;
            }
        }
        else
        {
            fits = frame->part == nextPart;
        }

        if (fits)
        {
            collected.insert (collected.end(), frame->payload.begin(), frame->payload.end());
            nextPart = frame->part + 1;
            lastFrame = *frame;
            if (collected.size() < total)
                return { Taken::Progress, std::nullopt };
            finish (Status::Ok, *frame, std::move (collected));
            return { Taken::Answer, std::nullopt };
        }

        // A later part before the first, a part that is not the next one (missing, repeated, out
        // of order), or a short answer after the first part. Reports the amplifier sends on its
        // own (part 0, another first word) are no damage, and a short answer before the first
        // part is none yet: it may answer an earlier request that was sent twice.
        const bool refused = answerWord (*frame) == refusalWord;
        if (total == 0 && frame->part == 0 && looksLikeAnswer (*frame) && ! refused)
        {
            shortAnswer = *frame;
            return { Taken::Other, std::move (frame) };
        }

        // A part 0 with another first word, such as a ready report, is neither damaged nor
        // refused: it falls through and the collection goes on.
        const bool damaged = frame->part != 0 || looksLikeAnswer (*frame);
        if (damaged || refused)
        {
            finish (refused ? Status::Refused : Status::Ok, *frame, {});
            return { Taken::Answer, std::nullopt };
        }
    }

    if (open && isReadyReport (*frame))
        return { Taken::Ready, std::move (frame) };

    return { Taken::Other, std::move (frame) };
}

} // namespace thr
