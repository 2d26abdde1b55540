/*
 * Builds machines from ready-made settings and runs them sample by sample, collecting both output
 * channels for the tests to inspect. The settings helpers start from delaySettings and change just
 * what their program needs. The result goes to preparedMachine and then to render, which asks an
 * input function for the sample at each index. The machine keeps its state between render calls,
 * so successive calls continue one signal.
 */
#pragma once

#include "machine/Machine.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

namespace halyard::test
{
struct Rendered
{
    std::vector<float> left, right;
};

// Delay program with no predelay, fully wet: the converter output comes straight out at delay 0.
inline MachineSettings delaySettings()
{
    MachineSettings s;
    s.program = static_cast<int32_t> (ProgramId::delay);
    s.predelay = 0;
    s.mix = 1.0f;
    return s;
}

inline MachineSettings echoSettings (int32_t echoStep, int32_t repeats, int32_t predelay = 0)
{
    MachineSettings s = delaySettings();
    s.program = static_cast<int32_t> (ProgramId::echo);
    s.echo = echoStep;
    s.hf = repeats;
    s.predelay = predelay;
    return s;
}

inline MachineSettings programSettings (ProgramId program)
{
    MachineSettings s = delaySettings();
    s.program = static_cast<int32_t> (program);
    return s;
}

inline std::unique_ptr<Machine> preparedMachine (double rate, const MachineSettings& settings)
{
    auto machine = std::make_unique<Machine>();
    machine->applySettings (settings);
    machine->prepare (rate);
    return machine;
}

// Appends to out without clearing it, so several calls can build one recording. The index n
// restarts at 0 each time, so passing impulse again sends another pulse.
inline void render (Machine& machine, std::size_t samples, const std::function<float (std::size_t)>& input, Rendered& out)
{
    for (std::size_t n = 0; n < samples; ++n)
    {
        float l = 0.0f, r = 0.0f;
        machine.processSample (input (n), l, r);
        out.left.push_back (l);
        out.right.push_back (r);
    }
}

inline Rendered render (Machine& machine, std::size_t samples, const std::function<float (std::size_t)>& input)
{
    Rendered out;
    render (machine, samples, input, out);
    return out;
}

inline float impulse (std::size_t n)
{
    return n == 0 ? 1.0f : 0.0f;
}

inline float silence (std::size_t)
{
    return 0.0f;
}
} // namespace halyard::test
