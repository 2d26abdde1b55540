#pragma once

namespace halyard
{
// Four floats in one vector register, for up to four signals that go through the same stage side by
// side. Every operation works on each lane exactly as it would on a plain float.
using FloatQuad = float __attribute__ ((vector_size (4 * sizeof (float))));
} // namespace halyard
