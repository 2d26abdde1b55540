/*
 * Supplies the fixed coefficients of the two low-pass cascades and widens a one-channel cascade to
 * two channels. Each call returns a fresh cascade whose filter states are zero.
 */
#include "machine/Biquad.h"

namespace halyard
{
namespace
{
    BiquadSection<double> section (double b0, double b1, double b2, double a1, double a2) noexcept
    {
        // Only the five coefficients are given; s1 and s2 keep their zero defaults.
        return { b0, b1, b2, a1, a2 };
    }
} // namespace

BiquadCascade makeInputCascade() noexcept
{
    // Each section has a gain of one at DC, as b0 + b1 + b2 equals 1 + a1 + a2: 1.566233 on both
    // sides for the first.
    return { { section (0.641659276667, 0.282914103329, 0.641659276667, -0.241994948342, 0.808227605006),
               section (0.325101859296, 0.349800530342, 0.325101859296, -0.380496421502, 0.380500670436),
               section (0.250744984843, 0.49617950009, 0.250744984843, 0.049617221008, -0.051947751233) } };
}

BiquadCascade makeOutputCascade() noexcept
{
    return { { section (0.643885927418, 0.354198533819, 0.643885927418, -0.216453981992, 0.858424370647),
               section (0.33190738012, 0.449674162963, 0.33190738012, -0.451588639456, 0.56507756266),
               section (0.102741092192, 0.205482184383, 0.102741092192, -0.897781333205, 0.308745701972) } };
}

StereoBiquadCascade forBothChannels (const BiquadCascade& cascade) noexcept
{
    const auto both = [] (double coefficient) { return DoublePair { coefficient, coefficient }; };
    StereoBiquadCascade stereo;
    for (size_t k = 0; k < stereo.sections.size(); ++k)
    {
        const auto& mono = cascade.sections[k];
        // Copies coefficients only, so the state of a cascade already in use is not carried over.
        stereo.sections[k] = { both (mono.b0), both (mono.b1), both (mono.b2), both (mono.a1), both (mono.a2) };
    }
    return stereo;
}
} // namespace halyard
