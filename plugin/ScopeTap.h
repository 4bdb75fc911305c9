#pragma once
// What the scopes read of the processor's scope ring: the ring of the latest samples (the audio
// mixed to one channel), how many samples the audio thread has written into it so far and the
// sample rate they were taken at. The audio thread writes them without a lock; a tap only reads,
// on the message thread, and holds nothing but references into the processor that made it.

#include <array>
#include <atomic>
#include <cstdint>

class ScopeTap
{
public:
    /** The ring's length: a power of two, so that the counter's wrap at 2^32 keeps the index. */
    static constexpr int ringSize = 8192;
    using Ring = std::array<float, ringSize>;

    static_assert ((ringSize & (ringSize - 1)) == 0, "the ring's index arithmetic needs a power of two");
    static_assert (std::atomic<uint32_t>::is_always_lock_free && std::atomic<double>::is_always_lock_free,
                   "the audio thread writes the tap's counter and rate without a lock");

    ScopeTap (const Ring& ring, const std::atomic<uint32_t>& written, const std::atomic<double>& rate) noexcept
        : samples (ring), count (written), sampleRateOfRing (rate)
    {
    }

    /** The ring: the n-th sample written sits at n modulo ringSize. */
    const float* ring() const noexcept { return samples.data(); }

    /** Samples written so far, wrapping at 2^32. The acquire load pairs with the audio thread's
        release store after each block: the samples it counts are in the ring. */
    uint32_t written() const noexcept { return count.load (std::memory_order_acquire); }

    /** The sample rate of the latest block written into the ring; 0 before the first, or when
        the host has not told one. */
    double sampleRate() const noexcept { return sampleRateOfRing.load (std::memory_order_relaxed); }

private:
    const Ring& samples;
    const std::atomic<uint32_t>& count;
    const std::atomic<double>& sampleRateOfRing;
};
