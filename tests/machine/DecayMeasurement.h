/*
 * Measures how fast a rendered reverb tail decays in one octave band. octaveBandEnergy filters
 * both channels and sums their squared samples, and t30 integrates that energy backwards and fits
 * a line to the level in decibels. The same rate must go to both, as it sets the filter corners in
 * one and the time axis in the other.
 */
#pragma once

#include "MachineHarness.h"

#include <cmath>
#include <cstddef>
#include <numbers>
#include <vector>

namespace halyard::test
{
// Butterworth second-order section (high-pass or low-pass), double precision.
class ButterworthSection
{
public:
    ButterworthSection (double corner, double rate, bool highPass)
    {
        const double w = 2.0 * std::numbers::pi * corner / rate;
        const double alpha = std::sin (w) / std::numbers::sqrt2; // Q = 1/sqrt(2)
        const double c = std::cos (w);
        const double a0 = 1.0 + alpha;
        // The outer numerator coefficient before normalising; the middle one is twice it, negative
        // for the high-pass, which puts a double zero at 0 Hz or at half the rate.
        const double side = highPass ? (1.0 + c) / 2.0 : (1.0 - c) / 2.0;
        b0 = side / a0;
        b1 = (highPass ? -2.0 * side : 2.0 * side) / a0;
        b2 = b0;
        a1 = -2.0 * c / a0;
        a2 = (1.0 - alpha) / a0;
    }

    double process (double x)
    {
        const double y = b0 * x + s1;
        // Transposed direct form II: s1 must take the old s2 before the next line overwrites it.
        s1 = b1 * x - a1 * y + s2;
        s2 = b2 * x - a2 * y;
        return y;
    }

private:
    double b0, b1, b2, a1, a2, s1 = 0.0, s2 = 0.0;
};

// Energy of both channels in the octave band around `centre` (fourth-order edges).
inline std::vector<double> octaveBandEnergy (const Rendered& out, double centre, double rate)
{
    std::vector<double> energy (out.left.size());
    for (const auto* channel : { &out.left, &out.right })
    {
        // Built anew for each channel so that no filter state leaks from left to right. A centre
        // of 1000 Hz passes about 707 to 1414 Hz.
        ButterworthSection sections[] { { centre / std::numbers::sqrt2, rate, true },
                                        { centre / std::numbers::sqrt2, rate, true },
                                        { centre * std::numbers::sqrt2, rate, false },
                                        { centre * std::numbers::sqrt2, rate, false } };
        for (std::size_t n = 0; n < energy.size(); ++n)
        {
            double y = (*channel)[n];
            for (auto& section : sections)
                y = section.process (y);
            energy[n] += y * y;
        }
    }
    return energy;
}

// Reverberation time in seconds from the slope of the Schroeder integral between -5 and -35 dB.
inline double t30 (const std::vector<double>& energy, double rate)
{
    std::vector<double> curve (energy.size());
    double remaining = 0.0;
    // Summing from the end makes curve[n] the energy still to come at n, which falls smoothly
    // where the raw energy fluctuates. The record must not be empty, as front() is read next.
    for (std::size_t n = energy.size(); n-- > 0;)
        curve[n] = remaining += energy[n];
    const double total = curve.front();

    double sumT = 0.0, sumL = 0.0, sumTT = 0.0, sumTL = 0.0;
    int count = 0;
    for (std::size_t n = 0; n < curve.size(); ++n)
    {
        // Once nothing remains the logarithm gives minus infinity, which the lower limit drops.
        const double level = 10.0 * std::log10 (curve[n] / total);
        if (level > -5.0 || level < -35.0)
            continue;
        const double t = static_cast<double> (n) / rate;
        sumT += t;
        sumL += level;
        sumTT += t * t;
        sumTL += t * level;
        ++count;
    }
    // Least-squares slope in dB per second, which needs at least two points in range. A slope of
    // -30 dB/s gives 2 s.
    const double slope = (count * sumTL - sumT * sumL) / (count * sumTT - sumT * sumT);
    return -60.0 / slope;
}
} // namespace halyard::test
