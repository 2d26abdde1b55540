/*
 * Interpolates the wet gain between the eleven points of the mix law.
 */
#include "machine/SharedTables.h"

namespace halyard
{
float mixLawGain (float mix) noexcept
{
    // Written as a negated comparison so that NaN also becomes 0.
    const float clamped = ! (mix > 0.0f) ? 0.0f : (mix > 1.0f ? 1.0f : mix);
    const float x = clamped * 10.0f;
    // Index 9 is the last with a right neighbour; a mix of 1 reaches mixLaw[10] with a fraction of
    // 1.
    const int i = static_cast<int> (x) < 9 ? static_cast<int> (x) : 9;
    return mixLaw[(size_t) i] + (mixLaw[(size_t) i + 1] - mixLaw[(size_t) i]) * (x - static_cast<float> (i));
}
} // namespace halyard
