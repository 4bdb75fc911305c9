// Arbitrary bytes as a wireless-transmitter report.
#include "thr/Answers.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (const auto info = thr::transmitterInfo (data, size))
        (void) info->firmware.length();
    return 0;
}
