// Arbitrary bytes as a wireless-transmitter report.
#include "FuzzSupport.h"
#include "thr/Answers.h"

int fuzzOne (const uint8_t* data, size_t size)
{
    if (const auto info = thr::transmitterInfo (data, size))
        (void) info->firmware.length();
    return 0;
}
