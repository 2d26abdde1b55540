/*
 * Computes the resampling kernel once and serves it in two forms, plain values and value-slope
 * pairs. The pairs are built from the plain table through its accessor, so either may be asked for
 * first.
 */
#include "machine/KaiserSincTable.h"

#include <cmath>
#include <numbers>

namespace halyard
{
namespace
{
    constexpr double kaiserBeta = 9.0;

    // Sums the power series of the Bessel function I0, whose k-th term is the previous one times
    // (x / 2k) squared. Up to x = 9 the terms have shrunk to nothing long before k = 40.
    double besselI0 (double x) noexcept
    {
        double term = 1.0;
        double sum = 1.0;
        for (int k = 1; k < 40; ++k)
        {
            const double factor = x / (2.0 * k);
            term *= factor * factor;
            sum += term;
        }
        return sum;
    }

    double sinc (double p) noexcept
    {
        if (p == 0.0)
            return 1.0;
        const double angle = std::numbers::pi * p;
        return std::sin (angle) / angle;
    }

    KaiserSincTable buildTable() noexcept
    {
        KaiserSincTable table {};
        const double windowNorm = besselI0 (kaiserBeta);
        for (int i = 0; i < kaiserSincTableSize; ++i)
        {
            const double p = i / static_cast<double> (kaiserSincPointsPerCrossing);
            const double edge = p / kaiserSincZeroCrossings;
            // From i = 3072 on, p is at least 12 and edge at least 1; those entries keep their 0
            // and the square root below never sees a negative number.
            if (edge >= 1.0)
                continue;
            const double window = besselI0 (kaiserBeta * std::sqrt (1.0 - edge * edge));
            table[(size_t) i] = static_cast<float> (sinc (p) * window / windowNorm);
        }
        return table;
    }

    KernelPoints buildKernelPoints() noexcept
    {
        const auto& t = kaiserSincTable();
        KernelPoints points {};
        // points has one entry fewer than the table, so t[j + 1] stays inside it at the last j.
        for (size_t j = 0; j < points.size(); ++j)
            points[j] = { t[j], static_cast<double> (t[j + 1] - t[j]) };
        return points;
    }
} // namespace

const KaiserSincTable& kaiserSincTable() noexcept
{
    static const KaiserSincTable table = buildTable();
    return table;
}

const KernelPoints& kaiserSincKernelPoints() noexcept
{
    static const KernelPoints points = buildKernelPoints();
    return points;
}
} // namespace halyard
