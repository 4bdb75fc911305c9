#pragma once
// The USB cable between one Amby Control and the demo's simulated amplifier. The amplifier stays on
// the desk while plug-in instances come and go: each instance gets a cable of its own, which passes
// everything through to the one amplifier. Only the instance that holds the claim ever opens it.

#include "sim/SimulatedThr30.h"
#include "thr/ThrPort.h"

namespace ambydemo
{
class AmpCable : public thr::ThrPort
{
public:
    explicit AmpCable (thr::SimulatedThr30& amplifier) : amp (amplifier) {}

    bool isPresent() override { return amp.isPresent(); }
    bool open (MessageHandler onMessage) override { return amp.open (std::move (onMessage)); }
    void close() override { amp.close(); }
    bool send (std::vector<uint8_t> const& message) override { return amp.send (message); }

private:
    thr::SimulatedThr30& amp;
};
} // namespace ambydemo
