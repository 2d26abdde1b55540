#pragma once

namespace halyard
{
// The machine runs at fixed rates whatever the host's rate: the converter at the core rate, the
// programs at half of it, one program tick each.
inline constexpr double coreRate = 48000.0;
inline constexpr double programRate = 24000.0;
inline constexpr double programTicksPerMs = programRate / 1000.0;

// True when the host runs at the core rate and the machine needs no rate conversion.
bool runsAtCoreRate (double hostRate) noexcept;

// Delay, in host samples, added by converting to the core rate and back; 0 at the core rate.
int resamplingLatency (double hostRate) noexcept;
} // namespace halyard
