// Arbitrary bytes as a received MIDI message: parsing and every decoder must stay inside the input.
#include "FuzzSupport.h"
#include "thr/Answers.h"

int fuzzOne (const uint8_t* data, size_t size)
{
    if (const auto frame = thr::parseSysex (data, size))
    {
        (void) thr::answerWord (*frame);
        (void) thr::valueAnswer (*frame);
        (void) thr::typeAnswer (*frame);
        (void) thr::presetName (frame->payload);
        (void) thr::isReadyReport (*frame);
        (void) thr::looksLikeAnswer (*frame);
    }
    (void) thr::presetName (thr::Bytes (data, data + size));
    (void) thr::bitbucketDecode (data, size);
    return 0;
}
